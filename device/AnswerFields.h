#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// The "|"-separated fields of one answer. Reading a field the answer does not have throws,
// which ends an operation's reaction inside its guard.
class AnswerFields {
public:
    class MissingField : public std::out_of_range {
    public:
        explicit MissingField(int index);
    };

    const QByteArray& operator[](int index) const
    {
        if (index < 0 || index >= items.size())
            throw MissingField(index);
        return items.at(index);
    }
    int count() const { return int(items.size()); }
    // How field 2 is known for an extra code: four digits, or (the network send's answers) any
    // four characters.
    enum class ExtraCodeForm { FourDigits, FourCharacters };
    // Field 2 is an extra code after the return code (the association's, and a busy device's
    // "0000"), so every later field sits one further on. Every reading of an answer decides it here.
    bool hasExtraCode(ExtraCodeForm form = ExtraCodeForm::FourDigits) const;
    // The field that holds the answer's message: 3 after an extra code, else 2.
    int messageIndex(ExtraCodeForm form = ExtraCodeForm::FourDigits) const { return hasExtraCode(form) ? 3 : 2; }
    void clear() { items.clear(); }

    QList<QByteArray> items;
};

// The return code and its message, as every operation shows them: field 1, ": " and field 2
// (field 3 after an extra four-digit code), decoded from UTF-8. Throws when a field is missing.
QString codeAndMessage(const AnswerFields& fields);

// The tax authority's code and message an answer carries: field 3 and 4 (4 and 5 after a
// four-digit extra code, and in the 130xx answers). Nothing when that code field is absent or
// empty; the message is empty when the answer ends after the code.
struct SefazMessage {
    QByteArray code;
    QByteArray text;
};
std::optional<SefazMessage> sefazMessage(const AnswerFields& fields);
