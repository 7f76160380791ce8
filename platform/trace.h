// trace.h -- the trace writer, as the core drives it.
#pragma once

#include <string>

struct QuadRecord;

// The calls made before the trace's file is opened are gathered for its
// first line all the same.
void TraceGatherAhead();
// Opens the trace at start-up; false with err naming the file.
bool TraceOpen(const std::string &file, std::string &err);
// Finishes the trace; false when any of it failed to be written.
bool TraceClose();
// Leaves the trace as it is (FILE.partial), for an end without shutdown.
void TraceAbandon();
// Removes the trace of a run that never began.
void TraceDiscard();
void TraceQuad(const QuadRecord &q);
void TraceBatchDrawn(int batch, const char *texPath);
void TraceSetupLine();
void TraceFrameLine(long frame, int drop1, int drop2);
void TraceShutdownLine();
