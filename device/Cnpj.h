#pragma once

#include <QString>

// True when `CNPJ` is 14 characters whose two check digits are right and which are not one
// digit repeated. Callers pass the bare digits of a masked CNPJ edit.
bool isCNPJ(const QString& CNPJ);
