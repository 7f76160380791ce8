// test_picture.cpp -- a stand-in for the game that draws one fixed picture
// through the platform: plain, turned and mirrored quads, tints, alphas on
// either side of the alpha test, an untextured quad and a batch given more
// quads than it holds.  picture_check.cpp knows what each pixel should be.
//
// Run it like the game: --headless --screenshot N:FILE for the offscreen
// renderer, or windowed (optionally --scale) for the real one.  The picture
// is "picture.png" under --root (tests/window holds data/picture.png).
#include "platform/platform.h"

#include <string>

static CTexture *picture;
static CSprite2D *batch;

bool InitCallback() {
    SetAppName("VelmoraPicture");
    SetScreenMode(640, 480, 1);
    SetFrameRate(60);
    SetBootMessages(0);
    SetResourcePath(0, "data", "data.bin");
    ShowSystemCursor();
    SelectSubsystems(0);
    return true;
}

static void Add(float x, float y, float w, float h, float u, float v, float sw, float sh,
                uint32_t argb) {
    const QuadRect d{x, y, w, h}, s{u, v, sw, sh};
    AddQuad(batch, &d, 32767.0f, &s, argb, 1);
}

// The picture (48 x 32): red, green / blue, white in the left 32 x 32;
// the right 16 columns are white at alpha 128 above and clear below.
static void DrawPicture() {
    const QuadRect screen{0, 0, 640, 480}, none{0, 0, 1, 1};
    DrawQuadNow(nullptr, &screen, &none, 0xFF203040u);   // untextured: the tint alone

    // Edges through pixel centres: which side takes them is the
    // rasteriser's tie rule, and the renderers must agree on it.
    const QuadRect half{400.5f, 300.5f, 20, 20}, halfS{0, 0, 16, 16};
    DrawQuadNow(nullptr, &half, &halfS, 0xFFE0C0A0u);
    const QuadRect halfT{430.5f, 300.5f, 20.5f, 20}, halfTS{0, 0, 32, 32};
    DrawQuadNow(picture, &halfT, &halfTS, 0xFFFFFFFFu);
    Add(16, 16, 96, 64, 0, 0, 48, 32, 0xFFFFFFFFu);      // the whole picture, twice its size
    Add(128, 16, 32, 32, 16, 16, 16, 16, 0xFF804020u);   // white tinted channel by channel
    Add(176, 16, 32, 32, 16, 16, 16, 16, 0x09FFFFFFu);   // alpha 9: drawn, faintly
    Add(224, 16, 32, 32, 16, 16, 16, 16, 0x08FFFFFFu);   // alpha 8: not drawn at all

    const QuadRect turnD{16, 112, 64, 32}, turnS{0, 0, 32, 16};
    AddQuadRotated(batch, &turnD, 32767.0f, &turnS, 0xFFFFFFFFu, 16384, 1);   // a quarter turn
    const QuadRect flipD{96, 112, 64, 32};
    AddQuadRotated3(batch, &flipD, 32767.0f, &turnS, 0xFFFFFFFFu, 0, 32768, 0, 1);   // mirrored
    const QuadRect slantD{176, 112, 64, 32};
    AddQuadRotated3(batch, &slantD, 32767.0f, &turnS, 0xFFFFFFFFu, 0, 24576, 0, 1);  // 3/8 turn

    Add(256, 112, 32, 32, 16, 16, 16, 16, 0xFF00FFFFu);  // the eighth quad: the last that fits
    Add(304, 112, 32, 32, 16, 16, 16, 16, 0xFFFFFFFFu);  // beyond capacity: dropped
    Add(304, 16, 32, 32, 16, 16, 16, 16, 0xFFFFFFFFu);   // dropped too
}

void MainCallback() {
    if (!StartGraphics()) return;
    picture = CTexture::CreateFromFile("picture.png", 12, 0, false);
    batch = CSprite2D::Create(48, 1, 0);   // eight quads
    SetBatchTexture(batch, 0, picture);
    SetAlphaTest(1);
    SetBlendMode(1);
    while (PumpMessages(0)) {
        PresentFrame(0);
        ClearScreen(0xFF000000u, 1.0f, 0);
        ResetBatch(batch);
        if (!BeginScene()) continue;
        DrawPicture();
        UploadBatch(batch);
        DrawBatch(batch);
        EndScene();
    }
    ReleaseTexture(picture);
}

bool MessageHook(uint32_t msg, uintptr_t wparam, intptr_t) {
    if (msg == MSG_KEYDOWN && wparam == KEY_ESCAPE) EndApplication();
    return true;
}

void AppendTraceState(std::string &) {}
void ListClickPlaces(ClickPlaces *out) { *out = ClickPlaces{}; }
void SessionEndCallback() {}
