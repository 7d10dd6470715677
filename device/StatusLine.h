#pragma once

#include <QByteArray>
#include <QString>

// The status line's text for an answer: decoded from UTF-8, at most 110 UTF-16 code units,
// else the first 110 followed by " ...".
QString statusLineText(const QByteArray& answer);
