#pragma once

#include <QByteArray>
#include <QList>

#include <stdexcept>

// The "|"-separated fields of one answer. Reading a field the answer does not have throws,
// which ends an operation's reaction inside its guard.
class CamposRetorno {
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
    void clear() { items.clear(); }

    QList<QByteArray> items;
};
