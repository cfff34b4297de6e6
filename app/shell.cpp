#include "app/shell.h"

#include "app/app_state.h"
#include "app/frame_limiter.h"
#include "app/menu_repaint.h"
#include "app/options.h"
#include "app/platform.h"
#include "assets/tile_font.h"
#include "frontend/high_scores.h"
#include "frontend/menu.h"
#include "frontend/screens.h"
#include "game/game_runner.h"
#include "render/game_scene.h"
#include "render/texture.h"
#include "sound/sound.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <GL/glx.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int WINDOW_WIDTH = 640;
constexpr int WINDOW_HEIGHT = 480;
constexpr const char* WINDOW_TITLE = "Zorblax";

constexpr double FIELD_OF_VIEW_DEGREES = 65.0;
constexpr double PROJECTION_ASPECT = 1.0; // fixed: a 4:3 window shows the scene stretched
constexpr double NEAR_PLANE = 1.5;
constexpr double FAR_PLANE = 2000.0;
constexpr float CAMERA_DISTANCE = 10.0f;

constexpr float SHININESS = 50.0f;
constexpr int MUSIC_VOLUME = 255;

int viewportWidth = 0;
int viewportHeight = 0;

// Blocking loops see no resize events, so the display pass asks the X server
// for the window's real size and follows it.
void followWindowSize() {
    Display* display = glXGetCurrentDisplay();
    GLXDrawable drawable = glXGetCurrentDrawable();
    if (display == nullptr || drawable == 0) {
        return;
    }
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    if (XGetGeometry(display, drawable, &root, &x, &y, &width, &height, &border, &depth) == 0) {
        return;
    }
    if (static_cast<int>(width) != viewportWidth || static_cast<int>(height) != viewportHeight) {
        reshape(static_cast<int>(width), static_cast<int>(height));
    }
}

using CopySubBufferFunction = void (*)(Display*, GLXDrawable, int, int, int, int);

// Copies part of the back buffer to the window, where the window system can;
// looked up once at start-up, empty where it cannot.
CopySubBufferFunction copySubBuffer = nullptr;

// On a software renderer the menu's full-screen background costs far more than
// the spinning tori, so a menu left alone repaints and shows only their areas.
void drawMenuFrame() {
    const MenuView view{mainMenu.scene.highlightY, viewportWidth, viewportHeight};
    if (!menuRepaint.partOnly(view) || copySubBuffer == nullptr) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        mainMenu.scene.draw();
        glutSwapBuffers();
        return;
    }
    // Each area gets the same frame: the tori turn once per frame, not per area.
    const float angle = torusAngle;
    const auto areas = mainMenu.scene.spinningAreas();
    glEnable(GL_SCISSOR_TEST);
    for (const ScreenArea& area : areas) {
        torusAngle = angle;
        glScissor(area.x, area.y, area.width, area.height);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        mainMenu.scene.draw();
    }
    glDisable(GL_SCISSOR_TEST);
    // Copied after all are drawn, so the renderer finishes them in one go.
    for (const ScreenArea& area : areas) {
        copySubBuffer(glXGetCurrentDisplay(), glXGetCurrentDrawable(), area.x, area.y, area.width,
                      area.height);
    }
}

// Every screen but the menu runs whole inside one display pass.
void drawScreen() {
    menuRepaint.otherScreenDrawn();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    switch (appState) {
    case STATE_PLAY:
        gameRunner.start(0);
        while (gameRunner.advance()) {
        }
        appState = STATE_MENU;
        showGameOver();
        break;
    case STATE_HIGH_SCORES:
        showHighScores();
        appState = STATE_MENU;
        break;
    case STATE_CREDITS:
        showCredits();
        appState = STATE_MENU;
        break;
    case STATE_QUIT:
        std::exit(EXIT_SUCCESS);
    default:
        break;
    }
    glutSwapBuffers();
}

std::vector<char*> argumentPointers(std::vector<std::string>& args) {
    std::vector<char*> pointers;
    for (std::string& arg : args) {
        pointers.push_back(arg.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

void setUpLighting() {
    const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat lightPosition[] = {0.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat lightColour[] = {1.0f, 1.0f, 1.0f, 0.0f};
    const GLfloat noAmbient[] = {0.0f, 0.0f, 0.0f, 1.0f};

    glShadeModel(GL_SMOOTH);
    glEnable(GL_NORMALIZE);
    glMaterialfv(GL_FRONT, GL_SPECULAR, white);
    glMaterialf(GL_FRONT, GL_SHININESS, SHININESS);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightColour);
    glLightfv(GL_LIGHT0, GL_SPECULAR, lightColour);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, noAmbient);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

void findCopySubBuffer() {
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr) {
        return;
    }
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    if (extensions == nullptr || std::strstr(extensions, "GLX_MESA_copy_sub_buffer") == nullptr) {
        return;
    }
    copySubBuffer = reinterpret_cast<CopySubBufferFunction>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
}

void startUp() {
    setUpLighting();
    findCopySubBuffer();
    appState = STATE_MENU;

    mainMenu.scene.loadBackgroundTexture("menu3.jpg", IMAGE_FORMAT_JPEG);
    mainMenu.scene.loadChromeTexture("chrome.jpg", IMAGE_FORMAT_JPEG);

    // The stream outlives the object: the music loops until the process ends.
    Music music("jazzy.mp3", MUSIC_VOLUME);
    music.play();

    smallFont.buildLists();
    largeFont.buildLists();

    gameScene = new GameScene();
    gameScene->buildFontLists();
    gameScene->loadHudImage("hud.tga");

    highScores.loadOrCreate();
}

void reshape(int width, int height) {
    viewportWidth = width;
    viewportHeight = height;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(FIELD_OF_VIEW_DEGREES, PROJECTION_ASPECT, NEAR_PLANE, FAR_PLANE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -CAMERA_DISTANCE);
}

void display() {
    followWindowSize();
    if (appState == STATE_MENU) {
        appState = mainMenu.update();
        drawMenuFrame();
    } else {
        drawScreen();
    }
    // Each poll sleeps through the rest of the interval, so an idle menu wakes
    // once per frame instead of once per millisecond.
    while (frameLimiter.mustWait()) {
        Sleep(frameLimiter.msUntilRelease());
    }
}

int runZorblax(int argc, char** argv) {
    const CommandLine commandLine = parseCommandLine(argc, argv);
    const std::string programName = argc > 0 ? argv[0] : "zorblax";
    if (commandLine.action == CommandLine::Action::ShowHelp) {
        std::cout << usageText(programName);
        return EXIT_SUCCESS;
    }
    if (commandLine.action == CommandLine::Action::ShowVersion) {
        std::cout << versionText();
        return EXIT_SUCCESS;
    }
    if (commandLine.action == CommandLine::Action::Reject) {
        std::cerr << programName << ": unknown option '" << commandLine.rejected << "'\n"
                  << usageText(programName);
        return EXIT_USAGE;
    }

    std::vector<std::string> glutArgs = commandLine.glutArgs;
    std::vector<char*> glutArgv = argumentPointers(glutArgs);
    int glutArgc = static_cast<int>(glutArgs.size());
    glutInit(&glutArgc, glutArgv.data());
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(WINDOW_WIDTH, WINDOW_HEIGHT);
    glutInitWindowPosition(0, 0);
    glutCreateWindow(WINDOW_TITLE);
    if (!commandLine.windowed) {
        glutFullScreen();
    }
    glutSetCursor(GLUT_CURSOR_NONE);

    startUp();

    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutIdleFunc(display);
    glutMainLoop();
    return EXIT_SUCCESS;
}
