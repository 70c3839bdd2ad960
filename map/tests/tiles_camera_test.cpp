// Tile materials found, cleared, added and retextured by index, and the sub camera drawing one
// layer over the main map camera.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/Material.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "map/XMapSubCamera.h"
#include "map/XMapTileMeta.h"

namespace {

TEST(MapTiles, MaterialsByIndexAndTheirMainTextures) {
  engine::World world;
  auto* meta = engine::GameObject::Create("tiles")->AddComponent<XMapTileMeta>();
  auto grass = engine::Material::Create("Test/Tile");
  meta->MapTileMatAdd(grass);
  // An empty entry still takes an index, so the list now has the valid indexes 0 and 1.
  meta->MapTileMatAdd(nullptr);
  EXPECT_EQ(meta->MapTileMatFind(0), grass.get());
  // A search outside the list answers null on both sides, while setting a texture with a bad index
  // throws, as checked below.
  EXPECT_EQ(meta->MapTileMatFind(-1), nullptr);
  EXPECT_EQ(meta->MapTileMatFind(2), nullptr);

  auto texture = engine::Texture2D::blackTexture();
  meta->SetMatTexture(0, texture);
  EXPECT_EQ(grass->mainTexture(), texture.get());
  meta->SetMatTexture(1, texture);  // an empty entry is skipped
  EXPECT_THROW(meta->SetMatTexture(2, texture), std::out_of_range);
  EXPECT_THROW(meta->SetEdgeMatTexture(-1, texture), std::out_of_range);
  meta->MapEgdeMatAdd(grass);
  EXPECT_EQ(meta->MapEdgeMatFind(0), grass.get());
  // Tile and edge materials are separate lists: the same material is in both, and clearing the
  // tiles leaves the edge entry.
  meta->MapTileMatClear();
  EXPECT_TRUE(meta->mapTileMatList.empty());
  EXPECT_EQ(meta->mapEdgeMatList.size(), 1u);
}

// Members are initialised in the order they are declared, so the world exists before the next two
// create their objects. Both pointers are plain and own nothing.
struct SubCamera : ::testing::Test {
  engine::World world;
  engine::Camera* main = engine::GameObject::Create("main camera")->AddComponent<engine::Camera>();
  XMapSubCamera* sub = engine::GameObject::Create("sub camera")->AddComponent<XMapSubCamera>();
};

TEST_F(SubCamera, CopiesTheMainCameraAndDrawsOneLayer) {
  main->set_fieldOfView(35);
  main->set_allowMSAA(true);
  main->transform()->set_position({1, 50, -20});
  ASSERT_TRUE(engine::LayerMask::SetLayerName(9, "MapOver"));
  // The call mixes copied and given values: field of view and position come from the main camera,
  // while layer, depth 5 and MSAA off come from the arguments, although the main camera has MSAA
  // on.
  sub->UpdateCameraSetting(main, "MapOver", 5, false);
  engine::Camera* cam = sub->SubCamera();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->gameObject(), sub->gameObject());
  EXPECT_EQ(cam->fieldOfView(), 35);
  EXPECT_EQ(cam->transform()->position(), engine::Vector3(1, 50, -20));
  EXPECT_EQ(cam->cullingMask(), 1 << 9);
  EXPECT_FALSE(cam->allowMSAA());
  EXPECT_EQ(cam->depth(), 5);
  EXPECT_EQ(cam->clearFlags(), engine::CameraClearFlags::Depth);
  // The main camera is changed too: its clear flags become Depth, and hiding the sub camera below
  // does not put them back.
  EXPECT_EQ(main->clearFlags(), engine::CameraClearFlags::Depth);

  sub->UpdateCameraVisible(false);
  EXPECT_FALSE(cam->enabled());
  EXPECT_EQ(main->clearFlags(), engine::CameraClearFlags::Depth);
  // SetLayerName is static and takes no world, so the name given above is overwritten before the
  // test ends.
  engine::LayerMask::SetLayerName(9, "");
}

TEST_F(SubCamera, AnUnknownLayerSelectsLayer31AndNoMainCameraDoesNothing) {
  // No main camera has been handed over yet, so the update must not even add a camera component.
  sub->UpdateCamera();
  EXPECT_EQ(sub->gameObject()->GetComponent<engine::Camera>(), nullptr);
  sub->UpdateCameraSetting(main, "NoSuchLayer", 0, true);
  // Bit 31 is the sign bit of a 32-bit int, so the mask is compared as unsigned.
  EXPECT_EQ(static_cast<unsigned>(sub->SubCamera()->cullingMask()), 1u << 31);
}

}  // namespace
