/*
 * Maps each Effect to its fixed event-list name; any other value gets "unknown".
 */
#include "sound/SoundEvent.h"

std::string_view effectName(Effect effect) {
    switch (effect) {
    case Effect::Shot:
        return "shot";
    case Effect::Burst:
        return "burst";
    case Effect::GreenArrival:
        return "green-arrival";
    case Effect::RedArrival:
        return "red-arrival";
    }
    return "unknown";
}
