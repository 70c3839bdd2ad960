// The rectangle mask that clips list content: graphics get its rectangle, renderers copies of
// their clip-capable materials with the method's keyword and clip values. The alpha-clip
// shaders themselves are outside assets, so what is checked is keywords and property values.
#include <gtest/gtest.h>

#include <array>

#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/Shader.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture2D.h"
#include "engine/tests/UITestKit.h"
#include "engine/ui/RectMask2D.h"
#include "ui/XUIRectMask2D.h"
#include "ui/XUIScrollRect.h"

namespace {

using engine::GameObject;
using engine::Material;
using engine::Vector4;
using Method = XUIRectMask2D::MaskMethod;

// Places a mask over renderers and an image, lets frames run, and reads back what each was given.
// Renderers are judged by the materials in their slots, where a copy with a keyword and clip
// vectors stands in for the original, and graphics by their clip rectangle. The fixture builds the
// scene without the mask, so each test can change the hierarchy or add a list first. Switching the
// mask off must undo its work on both kinds.
std::shared_ptr<engine::Shader> ClipShader() {
  return engine::Shader::Create(
      "Test/Clip", {"_XAlphaClip_Rect_Enable", "_XAlphaClipRect_world", "_XUVClipRadial360_enable",
                    "_XUVClipRadial360_vector", "_XUVClipRadial360_amount", "_XUVClipRadial360_clockwise",
                    "_XUVClipRadial360_rotate", "_XUVClipRadial360_uvRect", "_XUVClipRadial360_uvScale"});
}

// A mask over (100, 100, 200, 300) on an overlay canvas with, below it, a renderer with a
// clip-capable and a plain material, a renderer with only a plain one, and an image.
struct Masks : uikit::UiWorld {
  // Members are initialised in the order declared, so the canvas has to come before the mask
  // object placed on it.
  engine::Canvas* canvas = OverlayCanvas("canvas");
  GameObject* maskObj = Placed("mask", canvas->gameObject(), {100, 100, 200, 300});
  std::shared_ptr<Material> clip = Material::Create(ClipShader());
  std::shared_ptr<Material> plain = Material::Create(engine::Shader::Create("Test/Plain", {"_MainTex"}));
  engine::MeshRenderer* fx = nullptr;
  engine::MeshRenderer* other = nullptr;
  engine::Image* image = nullptr;

  Masks() {
    clip->set_name("clip");
    plain->set_name("plain");
    fx = Placed("fx", maskObj, {0, 0, 10, 10})->AddComponent<engine::MeshRenderer>();
    // The clip-capable material shares the renderer with a plain one, so the tests can see that
    // only slot 0 is replaced.
    fx->set_sharedMaterials({clip, plain});
    other = Placed("other", maskObj, {0, 0, 10, 10})->AddComponent<engine::MeshRenderer>();
    other->set_sharedMaterials({plain});
    image = ImageAt("image", maskObj, {0, 0, 50, 50});
    Frame();  // the canvas takes the screen's size
  }
  XUIRectMask2D* AddMask() {
    // The mask comes after the renderers and the image, and the frame that follows gives it a
    // chance to clip them before a test looks.
    auto* mask = maskObj->AddComponent<XUIRectMask2D>();
    Frame();
    return mask;
  }
};

TEST_F(Masks, RenderersWithClipMaterialsGetReusedCopiesAndGiveThemBackWhenDisabled) {
  auto* mask = AddMask();
  ASSERT_EQ(fx->sharedMaterials().size(), 2u);
  auto copy = fx->sharedMaterials()[0];
  EXPECT_NE(copy, clip);
  EXPECT_EQ(copy->name(), "clip");
  EXPECT_TRUE(copy->IsKeywordEnabled("XALPHACLIP_RECT"));
  // The keyword goes on the copy alone; set on the shared original, it would clip other users of
  // that material too.
  EXPECT_FALSE(clip->IsKeywordEnabled("XALPHACLIP_RECT"));
  // The vector holds minimum and maximum corners, not a size: 100 + 200 = 300 and 100 + 300 = 400.
  EXPECT_EQ(copy->GetVector("_XAlphaClipRect_world"), Vector4(100, 100, 300, 400));
  EXPECT_EQ(copy->hideFlags(), engine::HideFlags::HideAndDontSave);
  EXPECT_EQ(fx->sharedMaterials()[1], plain);
  // no supporting material: untouched and unregistered
  EXPECT_EQ(other->sharedMaterials()[0], plain);
  EXPECT_EQ(mask->renderMatsMgr()->FindRenderMatsInfo(other), nullptr);
  // graphics get the mask's canvas rectangle
  EXPECT_TRUE(image->hasClipRect());
  EXPECT_EQ(image->clipRect(), mask->uiClipCanvasRect);

  // a new border rewrites the same copy
  maskObj->transform()->set_position(maskObj->transform()->position() + engine::Vector3(10, 0, 0));
  mask->ApplyRectMask();
  EXPECT_EQ(fx->sharedMaterials()[0], copy);
  EXPECT_EQ(copy->GetVector("_XAlphaClipRect_world"), Vector4(110, 100, 310, 400));

  mask->set_enabled(false);
  EXPECT_EQ(fx->sharedMaterials()[0], clip);
  EXPECT_FALSE(image->hasClipRect());
  mask->set_enabled(true);
  // The copy survives the time the mask is off and is the same object afterwards, so switching
  // does not pile up materials.
  EXPECT_EQ(fx->sharedMaterials()[0], copy);
}

TEST_F(Masks, RenderersGetTheIntersectionOfNestedMasksGraphicsOnlyTheirOwn) {
  GameObject* outer = Placed("outer", canvas->gameObject(), {150, 50, 300, 200});
  outer->AddComponent<engine::RectMask2D>();
  // Keeping the world position leaves the mask at 100..300 by 100..400 instead of shifting it by
  // the new parent's offset.
  maskObj->transform()->SetParent(outer->transform(), true);
  auto* mask = AddMask();
  EXPECT_EQ(mask->m_Clippers.size(), 2u);
  // The outer mask covers 150..450 by 50..250, so the overlap is 150..300 by 100..250.
  EXPECT_EQ(mask->uiClipWorldRect, Vector4(150, 100, 300, 250));
  // The centre of that overlap, (150 + 300) / 2 and (100 + 250) / 2, then half its side of 150.
  EXPECT_EQ(mask->uiClipWorldRadial, Vector4(225, 175, 75, 0));
  EXPECT_EQ(fx->sharedMaterials()[0]->GetVector("_XAlphaClipRect_world"), Vector4(150, 100, 300, 400 - 150));
  // The canvas rectangle keeps the mask's own 200 by 300, not the 150 by 150 overlap that the
  // renderers get.
  EXPECT_EQ(mask->uiClipCanvasRect.width, 200);
  EXPECT_EQ(mask->uiClipCanvasRect.height, 300);
}

TEST_F(Masks, TextureSpaceClipsPlaceOnlyWholePackedSprites) {
  auto tex = engine::Texture2D::Create(256, 256);
  for (auto mode : {engine::SpritePackingMode::Tight, engine::SpritePackingMode::Rectangle}) {
    GameObject* go = Placed(mode == engine::SpritePackingMode::Tight ? "tight" : "whole", maskObj, {0, 0, 10, 10});
    auto sprite = engine::Sprite::Create(tex, {0, 0, 64, 32});
    // Both sprites get the same packed rectangle and differ only in packing mode, so the mode
    // alone explains the different results below.
    sprite->SetPacking(mode, {64, 128, 32, 16});
    auto* sr = go->AddComponent<engine::SpriteRenderer>();
    sr->set_sprite(sprite);
    sr->set_sharedMaterials({Material::Create(ClipShader())});
  }
  auto* mask = maskObj->AddComponent<XUIRectMask2D>();
  // AddMask would run a frame with the default method, so the mask is added by hand and set up
  // first.
  mask->maskMethod = Method::Radial360_UV;
  mask->maskClockwise = true;
  mask->maskAmount = 0.25f;
  Frame();
  auto* tight = maskObj->transform()->Find("tight")->gameObject()->GetComponent<engine::SpriteRenderer>();
  auto* whole = maskObj->transform()->Find("whole")->gameObject()->GetComponent<engine::SpriteRenderer>();
  for (auto* sr : {tight, whole}) {
    const auto& m = *sr->sharedMaterials()[0];
    EXPECT_TRUE(m.IsKeywordEnabled("XUVCLIP_RADIAL360"));
    EXPECT_FALSE(m.IsKeywordEnabled("XALPHACLIP_RECT"));
    EXPECT_EQ(m.GetFloat("_XUVClipRadial360_amount"), 0.25f);
    EXPECT_EQ(m.GetFloat("_XUVClipRadial360_clockwise"), 1);
    EXPECT_EQ(m.GetVector("_XUVClipRadial360_vector"), Vector4(0.5f, 0.5f, 1, 0));
  }
  // The shader declares both properties, so their absence here means that the mask set no value
  // for a tightly packed sprite.
  EXPECT_FALSE(tight->sharedMaterials()[0]->properties().Has("_XUVClipRadial360_uvRect"));
  EXPECT_FALSE(tight->sharedMaterials()[0]->properties().Has("_XUVClipRadial360_uvScale"));
  // Corners of the packed rectangle as fractions of the 256 texture: 64/256, 128/256, (64 +
  // 32)/256 and (128 + 16)/256.
  EXPECT_EQ(whole->sharedMaterials()[0]->GetVector("_XUVClipRadial360_uvRect"), Vector4(0.25f, 0.5f, 0.375f, 0.5625f));
  // Matches the packed size over the sprite's own size, 32/64 and 16/32.
  EXPECT_EQ(whole->sharedMaterials()[0]->GetVector("_XUVClipRadial360_uvScale"), Vector4(0.5f, 0.5f, 0, 0));
}

TEST_F(Masks, AListRenewsTheBorderOnlyWhenAsked) {
  auto* list = maskObj->AddComponent<XUIScrollRect>();
  auto* mask = AddMask();
  EXPECT_EQ(list->uiRectMask2D.Get(), mask);
  EXPECT_EQ(mask->uiScrollRect.Get(), list);
  const Vector4 before = mask->uiClipWorldRect;

  maskObj->transform()->set_position(maskObj->transform()->position() + engine::Vector3(0, 20, 0));
  list->UpdateMaskBorder();
  // The mask has moved, but without IsUpdateBorder the list's call leaves the old border in place.
  EXPECT_EQ(mask->uiClipWorldRect, before);
  mask->IsUpdateBorder = true;
  list->UpdateMaskBorder();
  // Moving up by 20 raises the lower and upper edges alike, so y and w change while x and z stay.
  EXPECT_EQ(mask->uiClipWorldRect, before + Vector4(0, 20, 0, 20));

  // an item the list draws later is clipped at once
  GameObject* item = Placed("item", maskObj, {0, 0, 10, 10});
  auto* late = item->AddComponent<engine::MeshRenderer>();
  late->set_sharedMaterials({clip});
  list->RectMaskApplyToTrans(item->transform());
  EXPECT_NE(late->sharedMaterials()[0], clip);

  mask->set_enabled(false);
  // Switching off also breaks the list's link to the mask, and the renderer clipped late gets its
  // original back like those present from the start.
  EXPECT_EQ(list->uiRectMask2D.Get(), nullptr);
  EXPECT_EQ(late->sharedMaterials()[0], clip);
}

}  // namespace
