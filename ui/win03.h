// The completion dialog shown after a clean run.
#pragma once

#include "toolkit/Window.h"

class TForm3 : public tk::Form {
 public:
  TForm3();
};

extern TForm3* Form3;
