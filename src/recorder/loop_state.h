#pragma once

namespace velmora {

// What the recorder is doing, as the transport buttons, the menus and the
// editing commands must know it.
enum class LoopPhase {
    Idle,       // no loop runs
    Playing,    // the playback loop runs
    Recording,  // the recording loop runs
    Stopping,   // Stop was pressed (or the window closed) and a loop still
                // finishes the wait it is in
};

// The state of the playback and recording loops. Both run nested inside the
// handler of their button and pump events between their waits, so Play and
// Record can start a loop inside another one's pump: `depth` counts them.
struct LoopState {
    enum class Kind { Playback, Recording };

    bool loopActive = false;        // the running loop starts another pass
    bool startPending = false;      // the coming pass is the first after Play or Record
    int stepIndex = 0;              // records already played in the current run
    int depth = 0;                  // loops on the stack
    Kind running = Kind::Playback;  // the loop started last
    // Play takes the menus away until its own loop has returned.
    bool menusHeld = false;
    // While recording, Play, Begin and End come back with the first record
    // the recording appends (or a file adds).
    bool transportReleased = false;

    LoopPhase phase() const {
        if (depth == 0) return LoopPhase::Idle;
        if (!loopActive) return LoopPhase::Stopping;
        return running == Kind::Playback ? LoopPhase::Playing : LoopPhase::Recording;
    }
};

// Every enabled state that follows the loops, in one place.
struct ControlStates {
    bool play = false;
    bool stop = false;
    bool begin = false;
    bool end = false;
    bool record = true;
    bool menus = true;  // the "Plik" and "Edytuj" menus and the commands under them
    // A loop runs and Stop was not pressed: New, Paste, Delete, Delete all,
    // loading a record, the download and the sliders' writes and frames hold back.
    bool editingLocked = false;
    // Undo and Redo, in both menus: while a loop runs they would do nothing.
    bool undo = false;
    bool redo = false;
    // The Paste button and the "Edytuj" menu's item: a Copy filled the
    // clipboard, and no loop holds the editing commands.
    bool paste = false;

    bool operator==(const ControlStates&) const = default;
};

// What undo and redo would find to take, loops aside.
struct UndoOffer {
    bool undo = false;
    bool redo = false;
};

ControlStates deriveControls(const LoopState& state, int recordCount, UndoOffer offer = {},
                             bool clipboardFilled = false);

}  // namespace velmora
