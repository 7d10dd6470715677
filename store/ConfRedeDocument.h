#pragma once

#include <QByteArray>

class ParameterStore;

// The network configuration document the device takes, built from the store's current record:
// the declaration, then `config` holding one element per setting that applies, in the device's
// order. UTF-8 without byte-order mark, on one line.
QByteArray confRedeDocument(const ParameterStore& store);

// The same document with the text of its password elements (Wi-Fi, PPPoE, proxy) shown as
// asterisks: what may be shown to a person.
QByteArray withHiddenPasswords(const QByteArray& document);
