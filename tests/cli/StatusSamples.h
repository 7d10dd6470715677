#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// A success answer of ConsultarStatusOperacional as a real device gave it, and its listing:
// shared by the in-process listing tests and the program's.

// Fields 5 to 27.
inline QList<QByteArray> statusFields()
{
    return {"900004019", "DHCP", "010.000.000.108", "30:40:03:19:19:40", "255.255.255.000", "010.000.000.001",
            "010.000.000.001", "010.000.000.001", "NÃO CONECTADO", "ALTO", "4 GB", "260 MB", "20150912113321",
            "01.00.00", "00.06", "35150911222333000181599000040190000723645636",
            "00000000000000000000000000000000000000000000", "00000000000000000000000000000000000000000000",
            "", "20150912113039", "20150708", "20200708", "3"};
}

inline QByteArray statusAnswer(const QList<QByteArray>& fields = statusFields())
{
    return "061407|10000|Resposta com sucesso|||" + fields.join('|');
}

// The listing of statusAnswer(), one line per field.
inline const QStringList kStatusListing = {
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
    QStringLiteral(" DH_CFe ........... // - ::"),
    QStringLiteral(" DH_ULTIMA ........ 12/09/2015 - 11:30:39"),
    QStringLiteral(" CERT_EMISSAO ..... 08/07/2015"),
    QStringLiteral(" CERT_VENCIMENTO .. 08/07/2020"),
    QStringLiteral(" ESTADO_OPERACAO .. BLOQUEIO AUTONOMO"),
};
