// shell.cpp -- the three callbacks: engine settings, set-up, the frame
// loop, shutdown.
#include "app/shell.h"

#include "app/draw.h"
#include "app/input.h"
#include "app/random.h"
#include "app/settings.h"
#include "app/sound.h"
#include "scenes/scenes.h"

// Holds the globals that the scenes, the match and the drawing share, and runs the program around
// them. MainCallback loads textures and batches, then calls GameFrame with SceneStep until the
// message pump returns zero, and saves the records last. Within a frame, step reads the fresh
// mouse record and fills the two batches, which are drawn only after it returns.
CTexture *BackTexture;
CTexture *SheetTexture;
CTexture *ComboTexture;
CSprite2D *TableSprite;
CSprite2D *ComboSprite;
MouseData MouseState;
int32_t PrevWheel;
QuadRect DestRect;
QuadRect SourceRect;
int8_t Scene;
int8_t SceneTimer;

// The order of these steps is behaviour.
bool GameFrame(void (*step)()) {
    // What step draws therefore reaches the screen one frame later.
    PresentFrame(0);
    ClearScreen(0xFF000000u, 1.0f, 0);
    ResetBatch(TableSprite);
    ResetBatch(ComboSprite);
    // On a skipped frame step does not run, so scene timers and the mouse record stand still.
    if (!BeginScene()) return false;
    // Must precede GetMouseState, which overwrites the wheel sum; afterwards the difference is
    // this frame's turn.
    PrevWheel = MouseState.wheel;
    GetMouseState(&MouseState);
    step();
    UploadBatch(TableSprite);
    UploadBatch(ComboSprite);
    DrawBatch(TableSprite);
    DrawBatch(ComboSprite);
    EndScene();
    return true;
}

bool InitCallback() {
    SetAppName("Velmora");
    // The drawing and hit tests use fixed 640 x 480 coordinates.
    SetScreenMode(640, 480, 1);
    SetFrameRate(60);
    SetBootMessages(0);
    SetResourcePath(0, "data", "data.bin");
    ShowSystemCursor();
    SelectSubsystems(7);
    return true;
}

void MainCallback() {
    // Set-up.
    BackTexture = nullptr;
    SheetTexture = nullptr;
    TableSprite = nullptr;
    SoundHandle = -1;
    MusicHandle = -1;
    // Leaving here also skips SaveUserData below, as nothing has been loaded yet.
    if (!StartGraphics()) return;
    SeedRandom(GetCalendarSeed());
    MouseState = MouseData{};
    BackTexture = CTexture::CreateFromFile("cgrp\\back.png", 14, 0, false);
    SheetTexture = CTexture::CreateFromFile("cgrp\\title.png", 12, 0, false);
    ComboTexture = CTexture::CreateFromFile("cgrp\\combo.png", 12, 0, false);
    TableSprite = CSprite2D::Create(390, 1, 0);
    SetBatchTexture(TableSprite, 0, SheetTexture);
    // Six units make one quad: 36 gives 6 quads here, 390 gives TableSprite 65.
    ComboSprite = CSprite2D::Create(36, 1, 0);
    SetBatchTexture(ComboSprite, 0, ComboTexture);
    SetAlphaTest(1);
    SetBlendMode(1);
    LoadUserData();

    // The frame loop.
    while (PumpMessages(0)) GameFrame(SceneStep);

    // Shutdown.
    ReleaseTexture(BackTexture);
    ReleaseTexture(SheetTexture);
    LunaSound::Release(SoundHandle);
    LunaMusic::Release(MusicHandle);
    SaveUserData();
}

// The run may end without its shutdown: the records are kept as the
// shutdown keeps them.
void SessionEndCallback() { SaveUserData(); }

bool MessageHook(uint32_t msg, uintptr_t wparam, intptr_t) {
    if (msg == MSG_KEYDOWN && wparam == KEY_ESCAPE) EndApplication();
    return true;
}
