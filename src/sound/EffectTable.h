#pragma once

#include "sound/SoundEvent.h"
#include "sound/Synth.h"

// How each effect sounds.
const EffectSound& effectSound(Effect effect);
