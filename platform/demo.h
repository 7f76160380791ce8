// demo.h -- demo files: the input of a run, frame by frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DemoMouse {
    long frame;
    int32_t x, y, buttons, wheel;
};

enum DemoEventType { DEMO_KEY, DEMO_CLOSE };

struct DemoEvent {
    long frame;
    DemoEventType type;
    uint32_t key;
};

struct Demo {
    bool hasSeed = false;
    uint32_t seed = 0;
    std::vector<DemoMouse> mouse;
    std::vector<DemoEvent> events;
    long lastFrame = 0;
};

// Parses a demo; on failure err holds "FILE:LINE: what is wrong".
bool ParseDemo(const std::string &file, const std::string &text, Demo &demo, std::string &err);
bool LoadDemo(const std::string &file, Demo &demo, std::string &err);

// The recorder keeps what a run saw and writes it at the end.
void RecordMouse(long frame, int32_t x, int32_t y, int32_t buttons, int32_t wheel);
void RecordEvent(long frame, DemoEventType type, uint32_t key);
// Opens the file at start-up; false with err naming it.
bool OpenRecording(const std::string &file, std::string &err);
// Writes what was recorded; false when it could not be written whole.
bool WriteRecording(const std::string &file, uint32_t seed);
// Leaves the file as FILE.partial, or (discard) removes it.
void AbandonRecording(bool discard);
