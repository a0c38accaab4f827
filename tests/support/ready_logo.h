// A logo as start-up leaves it: model built, tables filled, scale set, working Y copied.
#pragma once

#include "logo/logo.h"

namespace kepl::testing {

inline Logo ReadyLogo() {
  Logo logo;
  logo.Model.BuildLogoModel();
  logo.Trig.BuildTrigTables();
  logo.ProjectionScale = 255;
  logo.PrepareLogo();
  return logo;
}

}  // namespace kepl::testing
