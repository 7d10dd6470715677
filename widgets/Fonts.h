#pragma once

#include <QFont>

// The program's fonts; where Tahoma or Lucida Console is missing, the platform's closest
// faces stand in.
QFont tahomaFont(int pixelSize, bool bold = false);
QFont lucidaConsoleFont(int pixelSize);
