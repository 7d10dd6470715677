#pragma once

#include "device/TestSale.h"

#include <QByteArray>

// A file of this folder's fixtures (the test sale's expected documents), as bytes. The tests
// page's tests use them too: they are what the page sends.
QByteArray fixtureBytes(const char* name);

// The production values of the expected production document (fixture venda-teste-producao.xml).
extern const TestSaleData kProductionData;
