/*
 * Maps the loop state, the record count, the undo offer and the clipboard to one set of enabled
 * flags. Stopping counts as idle, so editing unlocks as soon as Stop is pressed, even while a loop
 * still finishes its wait.
 */
#include "recorder/loop_state.h"

namespace velmora {

ControlStates deriveControls(const LoopState& state, int recordCount, UndoOffer offer,
                             bool clipboardFilled) {
    ControlStates c;
    const bool haveRecords = recordCount > 0;
    switch (state.phase()) {
        case LoopPhase::Idle:
        case LoopPhase::Stopping:
            c.play = c.begin = c.end = haveRecords;
            c.stop = false;
            c.record = true;
            c.editingLocked = false;
            c.undo = offer.undo;
            c.redo = offer.redo;
            break;
        case LoopPhase::Playing:
            c.play = c.begin = c.end = false;
            c.stop = true;
            c.record = false;
            c.editingLocked = true;
            break;
        case LoopPhase::Recording:
            // While recording, the transport comes back only once released and with at least one
            // record.
            c.play = c.begin = c.end = state.transportReleased && haveRecords;
            c.stop = true;
            c.record = false;
            c.editingLocked = true;
            break;
    }
    c.menus = !state.menusHeld;
    c.paste = clipboardFilled && !c.editingLocked;
    return c;
}

}  // namespace velmora
