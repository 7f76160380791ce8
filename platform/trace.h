// trace.h -- the trace writer, as the core drives it.
#pragma once

#include <string>

struct QuadRecord;

bool TraceOpen(const std::string &file);
void TraceClose();
void TraceQuad(const QuadRecord &q);
void TraceBatchDrawn(int batch, const char *texPath);
void TraceSetupLine();
void TraceFrameLine(long frame, int drop1, int drop2);
void TraceShutdownLine();
