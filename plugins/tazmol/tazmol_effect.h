#pragma once
// Tazmol, the earlier build of the spectral pitch shifter: a linear pitch law (ratio 0.25..4),
// a milder gate that leaves bin 0 alone while it is off, frames that keep their audio over a
// pause, and no editor.

#include "plugins/support/spectral/shifter_policies.h"
#include "plugins/support/spectral/spectral_shifter_effect.h"

namespace tazmol {

using TazmolProgram = spectral::ShifterProgram;

class TazmolEffect : public spectral::SpectralShifterEffect<spectral::TazmolPolicy> {
 public:
  using SpectralShifterEffect::SpectralShifterEffect;
};

}  // namespace tazmol
