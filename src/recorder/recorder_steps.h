#pragma once

namespace velmora {

// What made a step of the undo history: the command, as the user knows it
// from the window. The window names it, in the language of the menu that
// shows it.
enum class StepKind {
    NewRecord,
    Cut,
    Paste,
    Delete,
    DeleteAll,
    Delay,       // the delay field written into the current record
    LoadRecord,  // a click on a row: values the controls limit, written back
    Open,
    AddFromFile,
    Download,
    Recording,
    Slider,           // a slider's drag or key press written into the current record
    ChannelSettings,  // names, limits, home, direction and speed of the channels
    ImportCsv,
    TimelineValue,    // a keyframe dragged up or down on the timeline
    TimelineDelay,    // a record's right edge dragged on the timeline
    Transition,       // the current record's transition
    AllTransitions,   // every record's transition
    BakeTransitions,  // the in-between frames made records of the table
    AttachSound,      // a sound file became the show's soundtrack
    RemoveSound,
    SoundOffset,   // the soundtrack moved in time on the timeline
    VoiceChannel,  // a channel written from the soundtrack's loudness
};

struct StepId {
    StepKind kind = StepKind::NewRecord;
    int channel = 0;  // a slider's or a keyframe's channel, 1..8; 0 for every other kind

    bool operator==(const StepId&) const = default;
};

}  // namespace velmora
