#pragma once

// Answers of ConsultarStatusOperacional for the tests of every floor (Qt Core only): the fields
// a real device gave, those of a device in good order at a given time, and the answer made of
// either. Fields are counted as the device counts them: the list holds fields 5 to 27, field n
// at index n - 5.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QStringList>

// Field 23 (the last CF-e's time) stamped: the listing shows that date.
inline QList<QByteArray> recordedStatusFields()
{
    return {"900004019", "DHCP", "010.000.000.108", "30:40:03:19:19:40", "255.255.255.000", "010.000.000.001",
            "010.000.000.001", "010.000.000.001", "NÃO CONECTADO", "ALTO", "4 GB", "260 MB", "20150912113321",
            "01.00.00", "00.06", "35150911222333000181599000040190000723645636",
            "00000000000000000000000000000000000000000000", "00000000000000000000000000000000000000000000",
            "20150912104828", "20150912113039", "20150708", "20200708", "3"};
}

// The listing of recordedStatusFields(), one line per field: every value starts at the 21st
// character.
inline QStringList recordedStatusListing()
{
    return {
        QStringLiteral(" NSERIE ........... 900004019"),
        QStringLiteral(" TIPO_LAN ......... DHCP"),
        QStringLiteral(" LAN_IP ........... 010.000.000.108"),
        QStringLiteral(" LAN_MAC .......... 30:40:03:19:19:40"),
        QStringLiteral(" LAN_MASK ......... 255.255.255.000"),
        QStringLiteral(" LAN_GW ........... 010.000.000.001"),
        QStringLiteral(" LAN_DNS_1 ........ 010.000.000.001"),
        QStringLiteral(" LAN_DNS_2 ........ 010.000.000.001"),
        QStringLiteral(" STATUS_LAN ....... NÃO CONECTADO"),
        QStringLiteral(" NIVEL_BATERIA .... ALTO"),
        QStringLiteral(" MT_TOTAL ......... 4 GB"),
        QStringLiteral(" MT_USADA ......... 260 MB"),
        QStringLiteral(" DH_ATUAL ......... 12/09/2015 - 11:33:21"),
        QStringLiteral(" VER_SB ........... 01.00.00"),
        QStringLiteral(" VER_LAYOUT ....... 00.06"),
        QStringLiteral(" ULTIMO_CF-E-SAT .. 35150911222333000181599000040190000723645636"),
        QStringLiteral(" LISTA_INICIAL .... 00000000000000000000000000000000000000000000"),
        QStringLiteral(" LISTA_FINAL ...... 00000000000000000000000000000000000000000000"),
        QStringLiteral(" DH_CFe ........... 12/09/2015 - 10:48:28"),
        QStringLiteral(" DH_ULTIMA ........ 12/09/2015 - 11:30:39"),
        QStringLiteral(" CERT_EMISSAO ..... 08/07/2015"),
        QStringLiteral(" CERT_VENCIMENTO .. 08/07/2020"),
        QStringLiteral(" ESTADO_OPERACAO .. BLOQUEIO AUTONOMO"),
    };
}

// A time and a date as the status answer writes them.
inline QByteArray statusStamp(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
}

inline QByteArray statusDay(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// A device in good order at the machine's time `now`: unblocked, certificate valid for 400
// days, last communication an hour ago, clock right.
inline QList<QByteArray> healthyStatusFields(const QDateTime& now)
{
    return {"900004019", "DHCP", "010.000.000.108", "30:40:03:19:19:40", "255.255.255.000", "010.000.000.001",
            "010.000.000.001", "010.000.000.001", "CONECTADO", "ALTO", "4 GB", "260 MB", statusStamp(now), "01.00.00",
            "00.08", QByteArray(44, '0'), QByteArray(44, '0'), QByteArray(44, '0'), statusStamp(now.addSecs(-7200)),
            statusStamp(now.addSecs(-3600)), statusDay(now.date().addYears(-1)), statusDay(now.date().addDays(400)), "0"};
}

// `fields` with `changes` (field number -> value) applied; a field past the last is added, with
// empty ones before it.
inline QList<QByteArray> withStatusFields(QList<QByteArray> fields, const QMap<int, QByteArray>& changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        while (fields.size() <= it.key() - 5)
            fields.append(QByteArray());
        fields[it.key() - 5] = it.value();
    }
    return fields;
}

// The success head (fields 1 to 4) of the recorded answer, and the one of the good-order answers.
inline const QByteArray kRecordedStatusHead = "061407|10000|Resposta com sucesso||";
inline const QByteArray kHealthyStatusHead = "123456|10000|Resposta com Sucesso||";

// The answer of `head` followed by `fields` (from field 5 on).
inline QByteArray statusAnswerOf(const QList<QByteArray>& fields, const QByteArray& head = kRecordedStatusHead)
{
    return head + '|' + fields.join('|');
}

// The answer of a device in good order at the machine's time `now`, with `changes` applied.
inline QByteArray statusAnswerAt(const QDateTime& now, const QMap<int, QByteArray>& changes = {})
{
    return statusAnswerOf(withStatusFields(healthyStatusFields(now), changes), kHealthyStatusHead);
}
