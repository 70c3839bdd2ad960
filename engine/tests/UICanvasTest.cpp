// The UI toolkit's rectangles, canvases, graphics and masks, and the canvas pass that records
// what is drawn.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/Texture2D.h"
#include "engine/tests/AllocCounter.h"
#include "engine/tests/UITestKit.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"

namespace {

using engine::Canvas;
using engine::CanvasPass;
using engine::GameObject;
using engine::Image;
using engine::Rect;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

// Adds nothing of its own; it gives the tests below their suite name and the base's helpers for
// building canvases, running a frame and finding records.
struct Canvases : uikit::UiWorld {};

// Hears its rectangle's notices.
struct RectProbe : engine::UIBehaviour {
  // Exact counts catch a notice that is sent twice as well as one that is missing.
  int dimensions = 0, parents = 0;
  void OnRectTransformDimensionsChange() override { ++dimensions; }
  void OnTransformParentChanged() override { ++parents; }
};

TEST_F(Canvases, RectanglesFollowTheirParentsAndKeepTheirAnchoredPositions) {
  GameObject* parent = GameObject::Create("parent");
  RectTransform* p = RectTransform::Require(parent);
  p->set_sizeDelta({200, 100});
  // The parent's pivot is at its centre, so it covers x from 400 to 600 and y from 350 to 450.
  parent->transform()->set_position({500, 400, 0});

  GameObject* fill = Stretched("fill", parent);
  RectTransform* f = RectTransform::Require(fill);
  // On a stretched rectangle the size delta is the difference from the parent: 200 - 20 = 180 wide
  // and 100 - 10 = 90 high, centred on the pivot.
  f->set_sizeDelta({-20, -10});
  // The probe is added once the rectangle is set up, so the earlier changes are not in its counts.
  auto* fillProbe = fill->AddComponent<RectProbe>();
  // A corner piece: anchored and pivoted at the parent's top right, 5 units in from it.
  GameObject* corner = GameObject::Create("corner");
  RectTransform* c = RectTransform::Require(corner);
  corner->transform()->SetParent(parent->transform(), false);
  c->set_anchorMin({1, 1});
  c->set_anchorMax({1, 1});
  c->set_pivot({1, 1});
  c->set_sizeDelta({10, 10});
  c->set_anchoredPosition({-5, -5});
  auto* cornerProbe = corner->AddComponent<RectProbe>();

  EXPECT_EQ(f->rect(), Rect(-90, -45, 180, 90));
  std::array<Vector3, 4> w;
  f->GetWorldCorners(w);
  // Corner 0 is the lower left, (500 - 90, 400 - 45), and corner 2 the upper right, (500 + 90, 400
  // + 45).
  EXPECT_EQ(w[0], Vector3(410, 355, 0));
  EXPECT_EQ(w[2], Vector3(590, 445, 0));
  // The parent's top right is (600, 450), and the piece sits 5 units in from it on both axes.
  EXPECT_EQ(corner->transform()->position(), Vector3(595, 445, 0));

  // The top right moves to (700, 550) and takes the corner piece along, while its anchored
  // position stays at (-5, -5).
  p->set_sizeDelta({400, 300});
  EXPECT_EQ(f->rect().size(), Vector2(380, 290));
  EXPECT_EQ(c->anchoredPosition(), Vector2(-5, -5));
  EXPECT_EQ(corner->transform()->position(), Vector3(695, 545, 0));
  EXPECT_EQ(fillProbe->dimensions, 1);  // stretched: its size followed
  EXPECT_EQ(cornerProbe->dimensions, 0);  // fixed size: it only moved

  // A rectangle that moves under another parent takes that parent's size; below it nothing
  // hears a parent change of its own.
  GameObject* other = GameObject::Create("other");
  RectTransform::Require(other)->set_sizeDelta({50, 60});
  GameObject* inner = Stretched("inner", fill);
  auto* innerProbe = inner->AddComponent<RectProbe>();
  fill->transform()->SetParent(other->transform(), false);
  // The fill keeps its size delta under the new parent: 50 - 20 = 30 and 60 - 10 = 50. The inner
  // rectangle, stretched over it, ends at the same size.
  EXPECT_EQ(f->rect().size(), Vector2(30, 50));
  EXPECT_EQ(RectTransform::Of(inner)->rect().size(), Vector2(30, 50));
  EXPECT_EQ(fillProbe->parents, 1);
  EXPECT_EQ(innerProbe->parents, 1);  // the whole subtree hears that it moved
  // The inner rectangle went from 380 by 290 to 30 by 50 in one move and must hear of that once.
  EXPECT_EQ(innerProbe->dimensions, 1);
}

TEST_F(Canvases, RootCanvasesCoverTheScreenScaledByTheirScaler) {
  Canvas* canvas = OverlayCanvas("canvas");
  auto* scaler = canvas->gameObject()->AddComponent<engine::CanvasScaler>();
  scaler->set_uiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  // The screen is 1000 by 800, twice the reference on both axes. The scale factor is therefore 2,
  // and the canvas measures 500 by 400 in its own units.
  scaler->set_referenceResolution({500, 400});
  Frame();
  const RectTransform* r = RectTransform::Of(canvas->gameObject());
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
  EXPECT_EQ(r->rect().size(), Vector2(500, 400));
  // An overlay canvas is placed at the middle of the screen, in pixels.
  EXPECT_EQ(canvas->transform()->position(), Vector3(500, 400, 0));

  // A camera canvas fills its camera's view planeDistance in front of it.
  auto* cam = GameObject::Create("cam")->AddComponent<engine::Camera>();
  cam->set_orthographic(true);
  // The orthographic size is half the view's height. With the screen's ratio of 1000 to 800 the
  // half width is 4 * 1.25 = 5, which gives corners at 5 and 4 on each side, 10 units ahead.
  cam->set_orthographicSize(4);
  canvas->set_renderMode(engine::RenderMode::ScreenSpaceCamera);
  canvas->set_worldCamera(cam);
  canvas->set_planeDistance(10);
  Frame();
  std::array<Vector3, 4> w;
  r->GetWorldCorners(w);
  EXPECT_EQ(w[0], Vector3(-5, -4, 10));
  EXPECT_EQ(w[2], Vector3(5, 4, 10));
}

TEST_F(Canvases, ThePassWalksCanvasesInDrawOrderAndNumbersGraphicsInside) {
  // The canvases are created in another order than they are drawn, so creation order cannot
  // produce the expected list. The first has the low order 1 but is drawn after the one with order
  // 7, because the layer is compared before the order.
  Canvas* top = OverlayCanvas("wnd", 1, "UIWnd");
  Canvas* late = OverlayCanvas("late", 7);
  Canvas* early = OverlayCanvas("early", 5);
  auto* cam = GameObject::Create("cam")->AddComponent<engine::Camera>();
  Canvas* world = OverlayCanvas("world", 0, "UITop");
  world->set_renderMode(engine::RenderMode::ScreenSpaceCamera);
  world->set_worldCamera(cam);
  for (Canvas* c : {top, late, early, world}) {
    ImageAt(c->gameObject()->name() + ".a", c->gameObject(), {0, 0, 10, 10});
    ImageAt(c->gameObject()->name() + ".b", c->gameObject(), {0, 0, 10, 10});
  }
  // A nested canvas goes right after the one whose sorting it takes, unless it overrides.
  GameObject* nested = Placed("nested", early->gameObject(), {0, 0, 10, 10});
  nested->AddComponent<Canvas>();
  ImageAt("nested.a", nested, {0, 0, 1, 1});
  GameObject* over = Placed("over", early->gameObject(), {0, 0, 10, 10});
  auto* overCanvas = over->AddComponent<Canvas>();
  // This one lies in the same parent but sorts by its own layer, which puts it last.
  overCanvas->set_overrideSorting(true);
  overCanvas->set_sortingLayerName("UITop");
  ImageAt("over.a", over, {0, 0, 1, 1});
  Frame();

  // Camera canvases first, then the overlays by layer value and order.
  EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"world.a", "world.b", "early.a", "early.b", "nested.a", "late.a",
                                                   "late.b", "wnd.a", "wnd.b", "over.a"}));
  // Depth starts again at 0 in each canvas: early.b is the second graphic of its canvas, nested.a
  // the first of its own.
  EXPECT_EQ(RecordOf("early.b")->depth, 1);
  EXPECT_EQ(RecordOf("nested.a")->depth, 0);
  EXPECT_EQ(RecordOf("nested.a")->sortingOrder, 5);
  EXPECT_EQ(world->renderOrder(), 0);
  // The render order numbers the canvases in drawing order: world 0, early 1, nested 2, late 3,
  // wnd 4, over 5.
  EXPECT_EQ(overCanvas->renderOrder(), 5);

  // Moving a graphic to the end of its canvas renumbers it at the next pass.
  RecordOf("wnd.a")->graphic->transform()->SetAsLastSibling();
  Frame();
  EXPECT_EQ(RecordOf("wnd.a")->depth, 1);
  EXPECT_EQ(RecordOf("wnd.b")->depth, 0);
}

TEST_F(Canvases, RecordsTellWhatEachGraphicDraws) {
  Canvas* canvas = OverlayCanvas("canvas");
  auto tex = engine::Texture2D::Create(64, 64);
  tex->set_name("atlas");
  auto plain = engine::Sprite::Create(tex, {0, 0, 32, 32});
  // A border of 8 on every side splits this sprite into nine pieces; the plain one has no border
  // to slice.
  auto bordered = engine::Sprite::Create(tex, {0, 0, 32, 32}, {0.5f, 0.5f}, 100, {8, 8, 8, 8});

  Image* white = ImageAt("white", canvas->gameObject(), {10, 20, 30, 40});
  white->set_color({1, 0, 0, 0.5f});
  struct Case {
    const char* name;
    Image::Type type;
    std::shared_ptr<engine::Sprite> sprite;
    bool fillCenter;
    Image::FillMethod method;
    float amount;
    int verts;
  };
  // Each drawn piece takes four vertices. Nine slices give 36, and 32 without the centre; a sprite
  // without a border stays a single quad of 4. A radial fill of 0.3 reaches 0.3 * 4 = 1.2
  // quarters, so two pieces make 8, and an amount of 0 draws nothing.
  const Case cases[] = {
      {"simple", Image::Type::Simple, plain, true, Image::FillMethod::Horizontal, 1, 4},
      {"sliced", Image::Type::Sliced, bordered, true, Image::FillMethod::Horizontal, 1, 36},
      {"hollow", Image::Type::Sliced, bordered, false, Image::FillMethod::Horizontal, 1, 32},
      {"slicedPlain", Image::Type::Sliced, plain, true, Image::FillMethod::Horizontal, 1, 4},
      {"bar", Image::Type::Filled, plain, true, Image::FillMethod::Horizontal, 0.5f, 4},
      {"radial", Image::Type::Filled, plain, true, Image::FillMethod::Radial360, 0.3f, 8},
      {"empty", Image::Type::Filled, plain, true, Image::FillMethod::Radial360, 0, 0},
  };
  for (const Case& c : cases) {
    Image* img = ImageAt(c.name, canvas->gameObject(), {0, 0, 100, 100});
    img->set_sprite(c.sprite);
    img->set_type(c.type);
    img->set_fillCenter(c.fillCenter);
    img->set_fillMethod(c.method);
    img->set_fillAmount(c.amount);
  }
  auto* raw = Placed("raw", canvas->gameObject(), {0, 0, 8, 8})->AddComponent<engine::RawImage>();
  raw->set_texture(tex);
  Placed("label", canvas->gameObject(), {0, 0, 100, 20})->AddComponent<engine::Text>()->set_text("a b\xC3\xA9");
  Frame();

  const engine::CanvasRecord* w = RecordOf("white");
  // Stops the test here if there is no record, because the lines below read through the pointer.
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->material->shaderName(), "UI/Default");
  // No sprite was set on this image, so it draws with a plain white texture.
  EXPECT_EQ(w->texture->name(), "UIWhite");
  EXPECT_EQ(w->color, engine::Color(1, 0, 0, 0.5f));
  EXPECT_EQ(w->rect, Rect(10 - 500, 20 - 400, 30, 40));  // the canvas's origin is the screen's centre
  EXPECT_FALSE(w->hasClipRect);
  EXPECT_EQ(w->stencil, 0);
  for (const Case& c : cases) EXPECT_EQ(RecordOf(c.name)->vertexCount, c.verts) << c.name;
  EXPECT_EQ(RecordOf("simple")->texture->name(), "atlas");
  EXPECT_EQ(RecordOf("raw")->texture->name(), "atlas");
  EXPECT_EQ(RecordOf("label")->vertexCount, 12);  // four characters (one of two bytes), one a space

  std::string line;
  CanvasPass::AppendLine(*w, line);
  // The fields are separated by tabs; the numbers inside the colour and the rectangles are
  // separated by commas, and a missing clip rectangle is written as none.
  EXPECT_EQ(line, "canvas/white\tcanvas\tDefault\t0\t0\tUI/Default\tUIWhite\t1,0,0,0.5\t4\t-490,-380,30,40\tnone\t0\t0");
}

TEST_F(Canvases, RectMasksClipToTheirIntersectionAndCullWhatLiesOutside) {
  Canvas* canvas = OverlayCanvas("canvas");
  GameObject* outer = Placed("outer", canvas->gameObject(), {0, 0, 100, 100});
  outer->AddComponent<engine::RectMask2D>();
  // Placed inside the outer mask, the inner one covers 50 to 150 on both axes, while the outer
  // ends at 100. Their overlap is 50 by 50.
  GameObject* inner = Placed("inner", outer, {50, 50, 100, 100});
  auto* innerMask = inner->AddComponent<engine::RectMask2D>();
  ImageAt("partly", inner, {0, 0, 30, 30});
  // Its left edge lies at 50 + 60 = 110, beyond the outer mask's edge at 100.
  ImageAt("outside", inner, {60, 60, 10, 10});  // inside inner, outside outer
  ImageAt("free", canvas->gameObject(), {500, 500, 10, 10});
  Frame();

  const Rect clip(50 - 500, 50 - 400, 50, 50);  // the two masks' overlap
  EXPECT_TRUE(RecordOf("partly")->hasClipRect);
  EXPECT_EQ(RecordOf("partly")->clipRect, clip);
  EXPECT_FALSE(RecordOf("partly")->culled);
  EXPECT_TRUE(RecordOf("outside")->culled);
  // A culled graphic keeps its record but gets depth -1; the next visible one follows on from
  // depth 0 with 1.
  EXPECT_EQ(RecordOf("outside")->depth, -1);
  EXPECT_EQ(RecordOf("free")->depth, 1);  // the culled one takes no draw index
  EXPECT_FALSE(RecordOf("free")->hasClipRect);
  // The inner mask clips with itself and with the mask around it.
  EXPECT_EQ(innerMask->clippers().size(), 2u);

  // Without the outer mask the inner one alone clips.
  outer->GetComponent<engine::RectMask2D>()->set_enabled(false);
  Frame();
  // With the inner mask alone the visible range goes up to 150, so the piece at 110 to 120 is
  // drawn again.
  EXPECT_FALSE(RecordOf("outside")->culled);
  EXPECT_EQ(RecordOf("outside")->clipRect, Rect(50 - 500, 50 - 400, 100, 100));
}

TEST_F(Canvases, StencilMasksGiveDepthsAndStencilMaterials) {
  Canvas* canvas = OverlayCanvas("canvas");
  Image* panel = ImageAt("panel", canvas->gameObject(), {0, 0, 100, 100});
  panel->gameObject()->AddComponent<engine::Mask>();
  Image* inner = ImageAt("inner", panel->gameObject(), {0, 0, 50, 50});
  auto* innerMask = inner->gameObject()->AddComponent<engine::Mask>();
  // The mask still shapes what lies below it, but its own image leaves no colour, hence the colour
  // mask of 0 expected for it.
  innerMask->set_showMaskGraphic(false);
  Image* deep = ImageAt("deep", inner->gameObject(), {0, 0, 10, 10});
  Frame();

  // The expected material values for one graphic. Each level of masking takes the next stencil
  // bit, so one mask gives the value 1 and two give 1 + 2 = 3.
  struct Expect {
    const char* name;
    int stencil, op, comp, readMask, writeMask, colorMask;
  };
  const Expect expected[] = {
      {"panel", 1, 2, 8, 255, 255, 15},  // depth 0: writes bit 0 everywhere it draws
      {"inner", 3, 2, 3, 1, 3, 0},       // depth 1: inside the first mask, writes bit 1
      {"deep", 3, 0, 3, 3, 0, 15},       // inside both: keep, equal 3
  };
  for (const Expect& e : expected) {
    const engine::Material* m = RecordOf(e.name)->material;
    EXPECT_EQ(RecordOf(e.name)->stencil, e.stencil) << e.name;
    EXPECT_EQ(m->GetFloat("_StencilOp"), e.op) << e.name;
    EXPECT_EQ(m->GetFloat("_StencilComp"), e.comp) << e.name;
    EXPECT_EQ(m->GetFloat("_StencilReadMask"), e.readMask) << e.name;
    EXPECT_EQ(m->GetFloat("_StencilWriteMask"), e.writeMask) << e.name;
    EXPECT_EQ(m->GetFloat("_ColorMask"), e.colorMask) << e.name;
  }
  // This counts the enclosing masks, 2, whereas the record holds 3, the two low bits set for them.
  EXPECT_EQ(deep->stencilValue(), 2);

  // A mask switched off unmasks what lies below it.
  innerMask->set_enabled(false);
  Frame();
  EXPECT_EQ(RecordOf("deep")->stencil, 1);
  EXPECT_EQ(RecordOf("inner")->stencil, 1);
  panel->gameObject()->GetComponent<engine::Mask>()->set_enabled(false);
  Frame();
  EXPECT_EQ(RecordOf("deep")->stencil, 0);
  // Outside any mask a graphic uses the shared default material itself, so the pointers are
  // compared, not just the contents.
  EXPECT_EQ(RecordOf("deep")->material, Canvas::GetDefaultCanvasMaterial().get());
}

TEST_F(Canvases, AnUnchangedPassAllocatesNothing) {
  Canvas* canvas = OverlayCanvas("canvas");
  canvas->gameObject()->AddComponent<engine::CanvasScaler>();
  GameObject* clip = Placed("clip", canvas->gameObject(), {0, 0, 500, 500});
  clip->AddComponent<engine::RectMask2D>();
  Image* masked = ImageAt("masked", clip, {0, 0, 400, 400});
  masked->gameObject()->AddComponent<engine::Mask>();
  for (int i = 0; i < 50; ++i) ImageAt("img" + std::to_string(i), masked->gameObject(), {i * 10.0f, 0, 20, 20});
  GameObject* nested = Placed("nested", canvas->gameObject(), {0, 0, 10, 10});
  // A scaler, both kinds of mask and an overriding nested canvas put the pass's different paths
  // into one scene.
  nested->AddComponent<Canvas>()->set_overrideSorting(true);
  ImageAt("n", nested, {0, 0, 5, 5});
  // The first frames take the cost of setting up the new objects, which leaves the scene unchanged
  // when counting starts.
  Frame();
  Frame();

  // Only the canvas pass runs while allocations are counted, not a whole frame of the world.
  alloccount::Start();
  CanvasPass::Run();
  EXPECT_EQ(alloccount::Stop(), 0);
  // The 50 small images, the masked image and the one in the nested canvas make 52. The check
  // shows that the pass did cover the scene and was not cheap merely because it had nothing to do.
  EXPECT_EQ(CanvasPass::records().size(), 52u);
}

}  // namespace
