#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

class PasswordVault;

// The file could not be read as a parameter data packet; what() gives the reason.
class StoreReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The fields of the parameter store, in file order, each enumerator named as Parametros.xml
// names the field. Generated from ParameterFields.def, the one list of the fields.
enum class ParameterField {
#define PARAMETER_FIELD(name, ...) name,
#include "store/ParameterFields.def"
#undef PARAMETER_FIELD
};

// The field's name as Parametros.xml writes it (and as ConfRede.xml names its element).
QLatin1StringView fieldName(ParameterField field);

// The parameter store `store`: one record of 23 fields, loaded from Parametros.xml and written
// back to it. This is the whole interface the pages use.
class ParameterStore {
public:
    // `filePath` is Parametros.xml in the exe folder; `vault` protects the three passwords.
    ParameterStore(QString filePath, PasswordVault& vault);
    ~ParameterStore();
    ParameterStore(const ParameterStore&) = delete;
    ParameterStore& operator=(const ParameterStore&) = delete;

    // Makes sure the store is open: the first call reads the file (an absent file opens an
    // empty store). Throws StoreReadError when the file exists but cannot be read.
    void open();
    bool isOpen() const;
    // Positions on the first record (the only one).
    void toFirstRecord();
    // Begins an edit of the record; an empty store gains its record here.
    void beginEdit();
    // Commits the edit to the in-memory record; nothing is written to disk here.
    void commitEdit();
    // One write: opens the store (reading the file the first time), runs `change` (its
    // setStringValue/setIntValue) in an edit of the record and commits it. The file is written
    // by saveIfNeeded.
    void edit(const std::function<void()>& change);

    QString stringValue(ParameterField field) const;
    // Decimal conversion of the text; throws std::invalid_argument when it is not decimal text.
    int intValue(ParameterField field) const;
    // The same, or nothing when the field holds no decimal text (a hand-edited file): what a
    // page shows as "no choice".
    std::optional<int> optionalIntValue(ParameterField field) const;
    void setStringValue(ParameterField field, const QString& value);
    void setIntValue(ParameterField field, int value);

    // True when the record exists (the file had a row, or an edit created it).
    bool hasRecord() const;

    // Called when the main window is destroyed: writes the file when an edit was committed
    // during the run or the file does not exist. Returns the messages to show the user.
    QStringList saveIfNeeded();

private:
    struct Impl;
    Impl* d;
};
