#pragma once
// Draws what a World holds: the scene through the main camera (tiles, markers, tokens, boxes and bars
// from the objects' Shape hints, with the pictures of an art book where their renderers name one;
// renderers and colliders of objects without a hint as pictures or plain boxes), then the screen
// canvases on top (images, texts in the font, buttons, input fields, sliders, toggles, scroll views). An
// animator's state shows as motion: a lunge while in an attack state, a shake while hit, a fade while dying.
//
// Everything is drawn in the World's screen pixels; the Painter's fit scales them to the output.

#include "frontend/painter.h"
#include "frontend/projection.h"

#include <string>
#include <vector>

namespace eng {
class World;
class Object;
class Shape;
class Camera;
} // namespace eng

namespace front {

// How an animator state moves what it animates.
struct Motion {
    eng::Vec3 offset; // world units
    float alpha = 1;  // multiplies the colour's alpha
    float scale = 1;
    Rgba tint;            // a colour flash ...
    float tintAmount = 0; // ... mixed in by this much
};
// The motion for a state name (matched case-insensitively: "Attack"/"attack2", "Hit"/"Hitted",
// "Death"/"Die") at a normalised time, for an object facing `forward` with `right` to its side.
Motion motionForState(const std::string& state, float normalizedTime, eng::Vec3 forward, eng::Vec3 right);

// The colour with the motion's colour flash mixed in.
Rgba tinted(Rgba c, const Motion& m);

// A stable pastel colour for a sprite path, so images without art still tell apart.
Rgba spriteTint(std::string_view spritePath);

class ArtBook;

// Hands the heap's free pages back to the system (where the C library can).
void returnFreeMemory();

class WorldView {
  public:
    explicit WorldView(Painter& painter, ArtBook* art = nullptr) : painter_(painter), art_(art) {}

    // The pictures to draw with: units, castles, obstacles and houses from their renderers' meshes and
    // textures, screen images from their sprites. Without one everything is drawn from the hints.
    void setArt(ArtBook* art) { art_ = art; }
    ArtBook* art() const { return art_; }

    // Draws one frame of the World into the painter's current target (it does not present). When the
    // World's scene changed since the last frame, the painter's and the art book's caches are let go
    // first.
    void draw(eng::World& world);

    // Text being composed by the input method, shown in the focused input field.
    void setComposition(std::string text) { composition_ = std::move(text); }

    // Counts of the last frame, for tests and the benchmark.
    int worldItemsDrawn() const { return worldItems_; }
    int uiItemsDrawn() const { return uiItems_; }

    Rgba background{34, 40, 49, 255};

  private:
    struct Item {
        const eng::Object* object;
        const eng::Shape* shape; // null: drawn from a renderer, collider, world text or particles
        int source;
        int layer;
        float depth;
        int order;
        int seq;
        int nest;           // Shapes above it in the tree
        bool onWorldCanvas; // a widget of a canvas placed in the scene
        bool underWidget;   // below a floating image (a text on a unit's bar)
        Motion motion;
    };
    void collect(const eng::Object& o, const Motion& inherited, int nest, bool onWorldCanvas,
                 bool underWidget);
    void drawWidget(const Item& it);
    void drawItem(const Item& it);
    void drawShape(const Item& it);
    void drawFallback(const Item& it);
    void drawBox(eng::Vec3 centre, eng::Quat rot, eng::Vec3 half, Rgba c);
    void drawFlat(const eng::Object& o, const eng::Shape& s, const Motion& m, float inset, float lift,
                  bool outline);
    void drawToken(const eng::Object& o, const eng::Shape& s, const Motion& m);
    void drawBar(float cx, float y, float w, float h, float fraction, Rgba fill, float alpha);
    void drawCaption(const std::string& text, float cx, float y, float size, Rgba c, bool shadow = true);
    void drawUi(const eng::Object& o);
    void sortItems();
    void drawCameraView(const eng::Object& element, const eng::Camera& camera);
    std::string_view artOf(const eng::Object& o, bool children) const;
    bool drawArtToken(const eng::Object& o, const eng::Shape& s, const Motion& m);
    bool drawArtStanding(std::string_view name, eng::Vec3 foot, float widthUnits, const Motion& m);
    void drawArtButtonFace(float x, float y, float w, float h, Rgba c);
    // A picture standing in the scene drawn taller than this (screen pixels) is at the camera itself.
    float tooTall() const;

    Painter& painter_;
    ArtBook* art_ = nullptr;
    ViewProjection view_;
    eng::World* world_ = nullptr;
    std::vector<Item> items_;
    std::vector<const eng::Object*> canvases_;
    std::vector<const eng::Object*> ownScenes_; // drawn only through their cameras' views
    const eng::Object* drawingOwnScene_ = nullptr;
    std::string composition_;
    std::string scene_; // the scene drawn last
    int worldItems_ = 0, uiItems_ = 0;
};

} // namespace front
