#pragma once

#include <QString>
#include <QStringList>

// What tells the two deliverables apart: the captions that name the build and the library
// files it looks for, in order. The running build's flavour follows its pointer size; tests
// build windows of either flavour from either build.
struct BuildFlavor {
    int bits;
    QStringList libraryFiles;

    QString bitsCaption() const { return QStringLiteral("(%1 bits)").arg(bits); }

    static BuildFlavor build64() { return {64, {QStringLiteral("SAT_x64.DLL"), QStringLiteral("SAT.DLL")}}; }
    static BuildFlavor build32() { return {32, {QStringLiteral("SAT.DLL")}}; }
    static BuildFlavor current() { return sizeof(void*) == 8 ? build64() : build32(); }
};
