#pragma once

#include <QString>

// True when `cnpj` is 14 characters whose two check digits are right and which are not one
// digit repeated. Callers pass the bare digits of a masked CNPJ edit.
bool isValidCnpj(const QString& cnpj);
