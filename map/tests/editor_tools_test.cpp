// Map editor tools: the auto-tile brushes and their corner masks, the tile editor's rings and
// conversions, the decoration scatterer, the chapter-screen tool and the stage ground records.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/bundle/JetWriter.h"
#include "map/XMapAutoTileMap.h"
#include "map/XMapBundleTypes.h"
#include "map/XMapDecosEditor.h"
#include "map/XMapTileEditor.h"
#include "map/XStageRecords.h"
#include "map/XWorldMap.h"
#include "map/cardxchapterTool.h"
#include "res/XSimplePool.h"
#include "ui/XUIText.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using Masks = std::map<std::pair<int, int>, int>;

struct AutoTiles : ::testing::Test {
  engine::World world;
  GameObject* prefab = GameObject::Create("tile");
  XMapAutoTileMap* map = GameObject::Create("map")->AddComponent<XMapAutoTileMap>();
  engine::Transform* root = GameObject::Create("root")->transform();

  void SetUp() override {
    map->autoTilePrefab = prefab;
    map->autoTileRootTrans = root;
    // The height of 2 lets the tests see that tiles and converted positions take their y from the
    // root.
    root->set_position({0, 2, 0});
  }
  Masks CellMasks() const {
    Masks out;
    // The coordinates come from the cell itself and not from the dictionary key, so the
    // comparisons also check what each cell stores about its place.
    for (const auto& [key, cell] : map->cellDatas) out[{cell.tileX, cell.tileZ}] = cell.tileCorner;
    return out;
  }
};

TEST_F(AutoTiles, TheSquareBrushAtTheOriginSkipsNegativeCellsAndClearingTakesBackItsBits) {
  map->autoTileBrushMode = XMapAutoTileBrushMode::AutoTileBrush_Square9;
  map->UpdateTileAround(0, 0, true, "grass");
  // With x to the right and z upwards, the bits are the cell's corners: 1 upper left, 2 upper
  // right, 4 lower left, 8 lower right. The brushed cell has all of them, 15. Its right neighbour
  // (1, 0) touches it with both left corners, 1 + 4 = 5; the cell above with both lower ones, 4 +
  // 8 = 12; the diagonal (1, 1) with its lower left only, 4.
  EXPECT_EQ(CellMasks(), (Masks{{{0, 0}, 15}, {{0, 1}, 12}, {{1, 1}, 4}, {{1, 0}, 5}}));

  // A visible tile per cell under the root: laid flat on the cell's centre, knowing its cell.
  ASSERT_EQ(root->childCount(), 4);
  const XMapAutoTileData* cell = map->GetCellData(1, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->tileName, "grass");
  XMapAutoTileMeta* meta = cell->tileMeta.Get();
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(meta->tileMap.Get(), map);
  EXPECT_EQ(std::make_pair(meta->tileX, meta->tileZ), std::make_pair(1, 0));
  EXPECT_EQ(meta->transform()->parent(), root);
  // The centre of cell (1, 0) with a unit of 1 lies half a cell in, at x 1.5 and z 0.5.
  EXPECT_LT(Vector3::Distance(meta->transform()->position(), Vector3(1.5f, 2, 0.5f)), 1e-5f);
  EXPECT_LT(Vector3::Distance(meta->transform()->eulerAngles(), Vector3(90, 0, 0)), 1e-3f);

  map->UpdateTileAround(1, 1, true, "grass");  // overlapping stamps add bits
  // This cell held 4 from the first stamp and is the middle of the second, so 4 | 15 = 15.
  EXPECT_EQ(CellMasks().at({1, 1}), 15);
  map->UpdateTileAround(1, 1, false, "grass");
  map->UpdateTileAround(0, 0, false, "grass");
  // Every bit is gone; the cells stay.
  EXPECT_EQ(CellMasks(), (Masks{{{0, 0}, 0},
                                {{0, 1}, 0},
                                {{1, 1}, 0},
                                {{1, 0}, 0},
                                {{0, 2}, 0},
                                {{1, 2}, 0},
                                {{2, 2}, 0},
                                {{2, 1}, 0},
                                {{2, 0}, 0}}));
}

TEST_F(AutoTiles, TheRectangleBrushFillsItsInsideAndBordersIt) {
  map->autoTileBrushMode = XMapAutoTileBrushMode::AutoTileBrush_Rect;
  map->autoTileBrushWidth = 4;
  map->autoTileBrushHeight = 3;
  map->UpdateTileAround(10, 10, true, "road");
  // Width 4 and height 3 at (10, 10) cover columns 7 to 12 and rows 9 to 11. Each border cell has
  // only the corners that touch the inside: the left edge has its right corners, 2 + 8 = 10, the
  // right edge its left ones, 1 + 4 = 5, and the four outer corners one bit each.
  Masks expected{{{7, 9}, 2}, {{7, 11}, 8}, {{12, 11}, 4}, {{12, 9}, 1}, {{7, 10}, 10}, {{12, 10}, 5}};
  for (int x = 8; x <= 11; ++x) {
    // The top row has its lower corners, 4 + 8 = 12, the bottom row its upper ones, 1 + 2 = 3, and
    // the single inner row is full.
    expected[{x, 11}] = 12;
    expected[{x, 9}] = 3;
    expected[{x, 10}] = 15;
  }
  EXPECT_EQ(CellMasks(), expected);
  // The border's tiles sit under a new "Rect" object; the inside has none.
  ASSERT_EQ(root->childCount(), 1);
  EXPECT_EQ(root->GetChild(0)->gameObject()->name(), "Rect");
  // The stamp has 6 * 3 = 18 cells; without the 4 inner ones, 14 remain.
  EXPECT_EQ(root->GetChild(0)->childCount(), 14);
  EXPECT_FALSE(map->GetCellData(9, 10)->tileMeta);

  map->autoTileBrushHeight = 2;  // below 3: nothing
  map->UpdateTileAround(30, 30, true, "road");
  EXPECT_EQ(map->cellDatas.size(), expected.size());
}

TEST_F(AutoTiles, CellsAreAddedOnceRemovedWithTheirTileAndRefuseNegativeCoordinates) {
  // The result tells the cases apart: 1 for a new cell, 0 when the cell is already there, -1 for a
  // negative coordinate. DelTileInMap below uses the same scheme, with 1 for a removed cell.
  EXPECT_EQ(map->AddTileToMap(-1, 0, "a", root), -1);
  EXPECT_EQ(map->AddTileToMap(3, 4, "a", root), 1);
  EXPECT_EQ(map->AddTileToMap(3, 4, "a", root), 0);
  // Without a root the cell is recorded but gets no visible tile, so users of a cell must expect
  // an empty tileMeta.
  EXPECT_EQ(map->AddTileToMap(5, 4, "a", nullptr), 1);
  EXPECT_FALSE(map->GetCellData(5, 4)->tileMeta);
  EXPECT_FALSE(map->SetCellMeta_TileCorner(6, 6, 1, false, "a", nullptr));  // clearing adds nothing
  EXPECT_FALSE(map->SetCellMeta_TileCorner(0, -2, 1, true, "a", nullptr));
  // Only (3, 4) and (5, 4) exist: the repeated add and the refused calls left no cell behind.
  EXPECT_EQ(map->cellDatas.size(), 2u);

  // The reference is taken before the delete because the cell that leads to the tile goes with it.
  // It turns false once the object is destroyed, which needs the step below to take effect.
  engine::Ref<GameObject> tile = map->GetCellData(3, 4)->tileMeta->gameObject();
  EXPECT_EQ(map->DelTileInMap(3, 4), 1);
  world.Step(0.02f);
  EXPECT_FALSE(tile);
  EXPECT_EQ(map->DelTileInMap(3, 4), 0);
  EXPECT_EQ(map->DelTileInMap(0, -1), -1);
}

TEST_F(AutoTiles, WorldPositionsFloorToCells) {
  struct Case {
    Vector3 world;
    int unit, x, z;
    bool inside;
  };
  // The first case shows flooring: -0.5 becomes -1, where cutting towards zero would give 0 and
  // pass as inside. In the third, a unit of 10 turns 25 into 2 and 9.99 into 0.
  for (const Case& c : {Case{{-0.5f, 0, 3.2f}, 1, -1, 3, false}, Case{{0, 0, 0}, 1, 0, 0, true},
                        Case{{25, 0, 9.99f}, 10, 2, 0, true}, Case{{2.5f, 0, 1}, 0, 2, 1, true}}) {
    map->autoTileUnit = c.unit;
    // The outputs start at 99, a value no case expects, so the comparison proves that they are
    // written even when the answer is false.
    int x = 99, z = 99;
    EXPECT_EQ(map->GetTilePosByWorldPos(c.world, x, z), c.inside) << c.world.x;
    EXPECT_EQ(std::make_pair(x, z), std::make_pair(c.x, c.z)) << c.world.x;
  }
  EXPECT_EQ(map->autoTileUnit, 1);  // a unit of 0 was set to 1
  map->autoTileUnit = 10;
  // The position is the cell's centre: (2 + 0.5) * 10 = 25 and (-1 + 0.5) * 10 = -5. This
  // direction accepts negative cells.
  EXPECT_EQ(map->GetTileWorldPosByTileXZ(2, -1), Vector3(25, 2, -5));
}

struct TileEditor : ::testing::Test {
  engine::World world;
  GameObject* go = GameObject::Create("world map");
  // The world map is added before the editor because the object is active and the editor's setup
  // runs as soon as it is added, looking for the map on the same object.
  XWorldMap* worldMap = go->AddComponent<XWorldMap>();
  XMapTileEditor* editor = go->AddComponent<XMapTileEditor>();
};

TEST_F(TileEditor, TheCentreComesFromTheWorldMapAndARingOfRadiusTwoHoldsTiles58To61) {
  EXPECT_TRUE(editor->enabled());
  EXPECT_EQ(editor->mapTileCenter.x, 59);
  EXPECT_EQ(editor->mapTileCenter.y, 59);
  EXPECT_EQ(editor->mapTileCenter.width, 60);
  EXPECT_EQ(editor->mapTileCenter.height, 60);
  ASSERT_TRUE(editor->mapTileMake && editor->mapDecoMake);

  editor->mapTileCircles.resize(2);
  // The radii add up from the centre tiles 59 and 60. Ring 1 with radius 2 covers 58 to 61; ring 2
  // adds 3 and covers 55 to 64, without the tiles of ring 1.
  editor->mapTileCircles[0].circleId = 1;
  editor->mapTileCircles[0].circleRadius = 2;
  editor->mapTileCircles[1].circleId = 2;
  editor->mapTileCircles[1].circleRadius = 3;
  struct Case {
    int x, y, circle, border;
  };
  // The border code is 1 to 4 for the corners, starting at low x and high y and going round by
  // high x, and 5 to 8 for the low x, high y, high x and low y edges. 0 stands both for a tile off
  // the outer border, such as (57, 60) in ring 2, and for a tile in no ring, so the returned
  // pointer has to be checked first.
  for (const Case& c : {Case{58, 61, 1, 1}, Case{61, 61, 1, 2}, Case{61, 58, 1, 3}, Case{58, 58, 1, 4},
                        Case{58, 60, 1, 5}, Case{59, 61, 1, 6}, Case{61, 59, 1, 7}, Case{60, 58, 1, 8},
                        Case{59, 60, 1, 0}, Case{57, 60, 2, 0}, Case{55, 64, 2, 1}, Case{54, 60, 0, 0}}) {
    // -1 is no border code, so the check also shows that the output is written when no ring is
    // found.
    int border = -1;
    const XMapTileEditor_Circle* circle = editor->FindCircleByXY(c.x, c.y, border);
    EXPECT_EQ(circle ? circle->circleId : 0, c.circle) << c.x << "," << c.y;
    EXPECT_EQ(border, c.border) << c.x << "," << c.y;
  }
  // Trunk 5's centre tile is 5 x 10 + 5 = 55, in the second ring; trunk 6's (65) is outside.
  const XMapTileEditor_Circle* trunk = editor->FindCircleByTrunkXY(5, 5);
  ASSERT_NE(trunk, nullptr);
  EXPECT_EQ(trunk->circleId, 2);
  // Ring 2 ends at tile 64, one short of this trunk's centre tile.
  EXPECT_EQ(editor->FindCircleByTrunkXY(5, 6), nullptr);
}

TEST_F(TileEditor, ConversionsUseTheTileAndGridUnits) {
  // A tile is 100 units wide and positions are floored, so -1 lies in tile -1 and 250 in tile 2.
  EXPECT_EQ(editor->WorldToTilePos({-1, 0, 250}), engine::Vector2Int(-1, 2));
  // Tiles convert back to their centre, (2 + 0.5) * 100 = 250, so a round trip does not restore
  // the original position.
  EXPECT_EQ(editor->TileToWorldPos(2, 0), Vector3(250, 0, 50));
  // A grid cell is 10 units wide. Unlike the tile conversion, -5 gives 0 here and not -1, so a
  // position just below zero shares a grid cell with the first positive ones.
  EXPECT_EQ(editor->WorldToGridPos({-5, 0, 35}), engine::Vector2Int(0, 3));
  EXPECT_EQ(editor->GridToWorldPos(engine::Vector2Int(1, 2)), Vector3(15, 0, 25));
}

TEST(TileEditorSetUp, WithoutAWorldMapOrWithATileUnitOfZeroTheEditorSwitchesOff) {
  engine::World world;
  XMapTileEditor* alone = GameObject::Create("alone")->AddComponent<XMapTileEditor>();
  EXPECT_FALSE(alone->enabled());

  GameObject* go = GameObject::Create("world map");
  // The object stays inactive until the unit is 0, so that the editor's setup sees this value when
  // the object is activated.
  go->SetActive(false);
  go->AddComponent<XWorldMap>()->tileUnit = 0;
  XMapTileEditor* editor = go->AddComponent<XMapTileEditor>();
  // The capture starts after the lone editor above was made, so the one error counted belongs to
  // the zero unit.
  engine::LogCapture log;
  go->SetActive(true);
  EXPECT_FALSE(editor->enabled());
  EXPECT_EQ(log.Texts(engine::LogType::Error).size(), 1u);
  // Even switched off, the editor can be asked for a conversion; with a unit of 0 it answers tile
  // (0, 0) instead of dividing by it.
  EXPECT_EQ(editor->WorldToTilePos({50, 0, 50}), engine::Vector2Int(0, 0));
}

TEST_F(TileEditor, ANewDecorationGroupReturnsTheShownDecorationsToThePool) {
  // A fresh editor is already in group 1. The root and its pool are made on the first real change
  // of group, so they may be missing before that.
  editor->SetMapDecoGroupNow(1);  // the same group: nothing made
  EXPECT_EQ(go->transform()->Find(XMapTileEditor::kDecoRootName), nullptr);
  editor->SetMapDecoGroupNow(2);
  engine::Transform* root = go->transform()->Find(XMapTileEditor::kDecoRootName);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->childCount(), 1);
  engine::Transform* pool = root->GetChild(0);
  EXPECT_EQ(pool->gameObject()->name(), XMapTileEditor::kDecoPoolName);
  ASSERT_NE(pool->gameObject()->GetComponent<XSimplePool>(), nullptr);
  // These stand for shown decorations: direct children of the root, next to the pool.
  for (const char* name : {"a", "b", "c"}) GameObject::Create(name)->transform()->SetParent(root, false);
  editor->SetMapDecoGroupNow(3);
  EXPECT_EQ(editor->mapDecoGroupNow, 3);
  // The pool is itself a child of the root and has to stay there while its siblings are moved into
  // it. They are kept inactive, ready for reuse.
  ASSERT_EQ(root->childCount(), 1);
  EXPECT_EQ(pool->childCount(), 3);
  EXPECT_FALSE(pool->GetChild(0)->gameObject()->activeSelf());
}

TEST_F(TileEditor, DecorationTypesAndImagesAreFoundByName) {
  editor->mapDecoTypes.resize(2);
  editor->mapDecoTypes[0].decoType = 1;
  editor->mapDecoTypes[0].decoTypeKeyword = "hill";
  editor->mapDecoTypes[1].decoType = 3;
  editor->mapDecoTypes[1].decoTypeKeyword = "tree";
  // The keyword is looked for inside the image name, so "tree" is found in "deco_tree_02", and a
  // name containing no keyword gives null.
  const XMapTileEditor_DecoType* type = editor->FindDecoTypeByImgName("deco_tree_02");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->decoType, 3);
  EXPECT_EQ(type->tandInTrunkCount[1], 8);
  EXPECT_EQ(editor->FindDecoTypeByImgName("rock"), nullptr);
  editor->mapDecoImgDict.Add("deco_tree_02", {"deco_tree_02", "sceneBig_1", 2, 3});
  ASSERT_NE(editor->FindMapDecoImgInfo("deco_tree_02"), nullptr);
  EXPECT_EQ(editor->FindMapDecoImgInfo("deco_tree_02")->decoGridRadiusY, 3);
  EXPECT_EQ(editor->FindMapDecoImgInfo("rock"), nullptr);
  editor->mapTileCircles.resize(2);
  std::vector<std::shared_ptr<engine::Material>> mats;
  editor->GetMapCircleCrossMatList(mats);
  // Each ring adds one entry, null when it has no material, so an index in this list is also the
  // index of the ring.
  EXPECT_EQ(mats, (std::vector<std::shared_ptr<engine::Material>>{nullptr, nullptr}));
}

struct Decos : ::testing::Test {
  engine::World world;
  XMapDecosEditor* editor = GameObject::Create("decos")->AddComponent<XMapDecosEditor>();
  GameObject* parent = GameObject::Create("parent");
  GameObject* prefab = GameObject::Create("deco");
  std::shared_ptr<engine::Sprite> tree =
      engine::Sprite::Create(engine::Texture2D::blackTexture(), {0, 0, 4, 4}, {0.5f, 0.5f}, 100);

  void SetUp() override {
    // The prefab's order is 7 so that the 0 checked on the copies can only come from the editor
    // and not from the prefab.
    prefab->AddComponent<engine::SpriteRenderer>()->set_sortingOrder(7);
    tree->set_name("tree_01");
    editor->perfab = prefab;
    editor->parent = parent;
    editor->useGrid = 3;
  }
};

TEST_F(Decos, AGroupFillsTheBlockWithCopiesSpacedByTen) {
  GameObject::Create("old")->transform()->SetParent(parent->transform(), false);
  // One kind with one sprite leaves the random choice a single outcome, which makes the result
  // predictable. Kind 3 draws from TreeLis.
  editor->randonType = {3};
  editor->TreeLis = {tree};
  editor->RandomDecoGroup();
  world.Step(0.02f);  // the old child goes at the end of the frame
  std::vector<std::pair<float, float>> spots;
  for (int i = 0; i < parent->transform()->childCount(); ++i) {
    engine::Transform* t = parent->transform()->GetChild(i);
    // Copies are named after their sprite. The check also fails if the child "old" is still there,
    // as the group must replace what the parent held.
    EXPECT_EQ(t->gameObject()->name(), "tree_01");
    EXPECT_LT(Vector3::Distance(t->localEulerAngles(), Vector3(70, 45, 0)), 1e-3f);
    auto* renderer = t->gameObject()->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(renderer->sprite(), tree.get());
    EXPECT_EQ(renderer->sortingOrder(), 0);
    spots.emplace_back(t->localPosition().x, t->localPosition().z);
  }
  // useGrid = 3 gives three rows of three. x starts at 10 and z at 0, and x runs first; the
  // comparison fixes this order as well as the places.
  EXPECT_EQ(spots,
            (std::vector<std::pair<float, float>>{
                {10, 0}, {20, 0}, {30, 0}, {10, 10}, {20, 10}, {30, 10}, {10, 20}, {20, 20}, {30, 20}}));
}

TEST_F(Decos, NoKindsOrNoSpriteForTheKindPlacesNothing) {
  // No kinds are set yet, so the first call has nothing to choose from; it must return without
  // placing anything.
  editor->RandomDecoGroup();
  EXPECT_EQ(parent->transform()->childCount(), 0);
  editor->randonType = {1, 2, 4, 9};  // sprite lists empty, 9 is no kind
  editor->RandomDecoGroup();
  EXPECT_EQ(parent->transform()->childCount(), 0);
}

struct ChapterTool : ::testing::Test {
  engine::World world;
  GameObject* screen = GameObject::Create("chapter");
  cardxchapterTool* tool = screen->AddComponent<cardxchapterTool>();

  GameObject* Item(const std::string& name, engine::Vector2 pos) {
    GameObject* item = GameObject::Create(name);
    engine::RectTransform::Require(item);
    // The item goes under the screen before its anchored position is set, since that position is
    // relative to the parent. The three children get the names by which the tool looks them up.
    item->transform()->SetParent(screen->transform(), false);
    engine::RectTransform::Of(item)->set_anchoredPosition(pos);
    for (const char* child : {"line", "txt", "icon"}) {
      GameObject* c = GameObject::Create(child);
      engine::RectTransform::Require(c);
      c->transform()->SetParent(item->transform(), false);
      if (std::string(child) == "txt") c->AddComponent<XUIText>();
    }
    return item;
  }
  static GameObject* Child(GameObject* item, const char* name) {
    return item->transform()->Find(name)->gameObject();
  }
};

TEST_F(ChapterTool, ItemsAreJoinedByTheirLinesInChildOrderAndNumbered) {
  GameObject* a = Item("point_1", {0, 0});
  Item("deco", {5, 5});
  GameObject* b = Item("item_2", {0, 30});
  GameObject* c = Item("point_3", {40, 30});
  tool->LineAllItem();
  // "deco" is skipped, while the point_ and item_ names are both taken, in child order.
  ASSERT_EQ(tool->itemList.size(), 3u);
  EXPECT_EQ(tool->itemList[1].Get(), b);

  engine::Transform* line = Child(a, "line")->transform();
  EXPECT_TRUE(line->gameObject()->activeSelf());
  // The height is the distance to the next item: 30 from (0, 0) to (0, 30), and 40 from there to
  // (40, 30) for the second line. The width is 13 for both.
  EXPECT_EQ(engine::RectTransform::Of(line->gameObject())->sizeDelta(), engine::Vector2(13, 30));
  // The line's up now points from the next item back to this one.
  EXPECT_LT(Vector3::Distance(line->up(), Vector3(0, -1, 0)), 1e-4f);
  EXPECT_EQ(engine::RectTransform::Of(Child(b, "line"))->sizeDelta(), engine::Vector2(13, 40));
  // The last item has no next one to be joined to, so its line is switched off.
  EXPECT_FALSE(Child(c, "line")->activeSelf());
  // The number is the place in itemList counted from 1; the skipped "deco" uses none up.
  EXPECT_EQ(Child(c, "txt")->GetComponent<XUIText>()->text(), "3");

  tool->ShowAllLine();
  EXPECT_EQ(engine::RectTransform::Of(Child(a, "line"))->sizeDelta(), engine::Vector2(0, 0));
  tool->HideAllIcon();
  EXPECT_FALSE(Child(b, "icon")->activeSelf());
  tool->ShowAllIcon();
  EXPECT_TRUE(Child(b, "icon")->activeSelf());
  tool->ShowAllTxt();  // isShow starts true: shown, then flipped
  EXPECT_TRUE(Child(a, "txt")->activeSelf());
  tool->ShowAllTxt();
  EXPECT_FALSE(Child(a, "txt")->activeSelf());
  EXPECT_TRUE(tool->isShow);
}

TEST_F(ChapterTool, PositionsAreLoggedAsOneErrorMessage) {
  Item("point_1", {12.5f, -3});
  Item("item_2", {100, 0.25f});
  tool->LineAllItem();
  // The capture starts after LineAllItem, so the list compared below holds only what ShowPos logs.
  engine::LogCapture log;
  tool->ShowPos();
  // The whole text has to match, with the space before each line break. Numbers are written
  // without padding zeros: 12.5, -3, 0.25.
  EXPECT_EQ(log.Texts(engine::LogType::Error),
            (std::vector<std::string>{"index: 1 ,坐标: 12.5,-3 \nindex: 2 ,坐标: 100,0.25 \n"}));
}

TEST(StageGround, RecordsAreAppendedAndFoundByIndex) {
  engine::World world;
  auto* meta = GameObject::Create("stage")->AddComponent<XStageGroundMeta>();
  meta->AddGroundData("ground_a", {1, 2, 3});
  meta->AddGroundData("ground_b", {4, 5, 6});
  EXPECT_EQ(meta->Count(), 2);
  std::optional<std::string> name;
  Vector3 pos;
  EXPECT_TRUE(meta->FindGroundDataByIndex(1, name, pos));
  EXPECT_EQ(name, "ground_b");
  EXPECT_EQ(pos, Vector3(4, 5, 6));
  // With two records the valid indices are 0 and 1. The outputs still hold "ground_b" when -1 is
  // tried, so that pass proves that a failed search clears them.
  for (int outside : {-1, 2}) {
    EXPECT_FALSE(meta->FindGroundDataByIndex(outside, name, pos));
    EXPECT_EQ(name, std::nullopt);
    EXPECT_EQ(pos, Vector3());
  }
}

TEST(DecoAtlas, TheFolderOfTheOnlyOrFirstPngOfThatTitleUnderTheSceneFolders) {
  // The atlas path is relative to the project: the test works in a folder of its own.
  const std::filesystem::path saved = std::filesystem::current_path();
  // The process id keeps test runs at the same time out of each other's folders.
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("deco_atlas_" + std::to_string(::getpid()));
  const std::filesystem::path atlas = base / XMapTileEditor::mapDecoAtlasPath();
  for (const char* file :
       {"sceneBig_hills/hill_01.png", "sceneBig_hills/hill_01_big.png", "other/tree_01.png",
        "sceneBig_2/tree_02.png", "sceneBig_3/tree_02.png", "sceneBig_3/deep/hill_01.png"}) {
    // Opening a file for writing does not create its folders, so they are made first; an existing
    // folder is no error.
    std::filesystem::create_directories((atlas / file).parent_path());
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the search. Its content is no image: the search goes by folder and file name.
    std::ofstream(atlas / file) << "png";
  }
  std::filesystem::current_path(base);
  engine::LogCapture log;
  // Only folders named like a scene atlas are searched, at every level.
  EXPECT_EQ(XMapDecosEditor::FindSpriteAtlasName("hill_01"), "sceneBig_hills");
  // No duplicate is reported although sceneBig_3/deep also holds a hill_01.png, because "deep" is
  // not named like a scene atlas. hill_01_big.png does not count either: the whole title must
  // match.
  EXPECT_TRUE(log.Texts(engine::LogType::Warning).empty());
  EXPECT_EQ(XMapDecosEditor::FindSpriteAtlasName("tree_01"), std::nullopt);  // not under a scene folder
  const std::optional<std::string> twice = XMapDecosEditor::FindSpriteAtlasName("tree_02");
  // The order in which a directory is listed is unspecified, so either folder may come first and
  // both are accepted.
  EXPECT_TRUE(twice == "sceneBig_2" || twice == "sceneBig_3");
  EXPECT_EQ(log.Texts(engine::LogType::Warning),
            (std::vector<std::string>{"texture2D png name duplication tree_02"}));
  // The working directory belongs to the whole process. It is put back before the folder is
  // removed, so that neither this process nor later tests are left in a deleted directory.
  std::filesystem::current_path(saved);
  std::filesystem::remove_all(base);
}

TEST(EditorScenes, APrefabCarriesTheStageRecordsAndToolsAndCopiesPointIntoTheCopy) {
  using engine::jet::WriteValue;
  engine::World world;
  XMapBundleTypes::Register();
  auto v3 = [](float x, float y, float z) {
    return WriteValue::Floats(engine::jet::ValueType::Vector3, {x, y, z, 0});
  };
  std::vector<engine::jet::WriteObject> o(2);
  o[0].name = "stage";
  // Fields are written by name. Where a value is Object(1), it is the index of "point_1" in o,
  // used twice here: in a list and as a single reference.
  o[0].components = {
      engine::jet::WriteComponent{
          "XStageGroundMeta",
          true,
          {{"lisGroundData",
            WriteValue::Array({WriteValue::Record(
                {{"groundPosition", v3(1, 2, 3)}, {"groundImageName", WriteValue::String("g1")}})})},
           {"groundName", WriteValue::String("plain")}}},
      engine::jet::WriteComponent{
          "cardxchapterTool",
          true,
          {{"itemList", WriteValue::Array({WriteValue::Object(1)})}, {"isShow", WriteValue::Bool(false)}}},
      engine::jet::WriteComponent{"XMapAutoTileMap",
                                  true,
                                  {{"autoTileBrushMode", WriteValue::Int(3)},
                                   {"autoTileBrushWidth", WriteValue::Int(4)},
                                   {"autoTilePrefab", WriteValue::Object(1)}}},
      engine::jet::WriteComponent{
          "XMapTileEditor",
          true,
          {{"mapTileCircles",
            WriteValue::Array({WriteValue::Record(
                {{"circleId", WriteValue::Int(7)}, {"circleRadius", WriteValue::Int(2)}})})}}}};
  o[1].name = "point_1";
  o[1].parent = 0;
  engine::jet::Writer w("stage.jet");
  w.AddTemplate("assets/res/stage/stage.prefab", o);
  auto bundle = engine::AssetBundle::LoadFromMemory(w.Finish());
  ASSERT_TRUE(bundle);
  auto prefab = bundle->LoadAsset<GameObject>("stage");
  ASSERT_TRUE(prefab);
  GameObject* copy = engine::Instantiate(prefab.get());
  ASSERT_NE(copy, nullptr);
  // The child is taken from the copy, so the pointer comparisons below fail if a reference still
  // leads into the prefab.
  GameObject* point = copy->transform()->GetChild(0)->gameObject();

  auto* ground = copy->GetComponent<XStageGroundMeta>();
  ASSERT_NE(ground, nullptr);
  ASSERT_EQ(ground->Count(), 1);
  EXPECT_EQ(ground->lisGroundData[0].groundImageName, "g1");
  EXPECT_EQ(ground->lisGroundData[0].groundPosition, Vector3(1, 2, 3));
  EXPECT_EQ(ground->groundName, "plain");
  auto* tool = copy->GetComponent<cardxchapterTool>();
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(tool->itemList.size(), 1u);
  EXPECT_EQ(tool->itemList[0].Get(), point);
  // A new tool starts with isShow true, so false can only come from the stored value.
  EXPECT_FALSE(tool->isShow);
  auto* tiles = copy->GetComponent<XMapAutoTileMap>();
  ASSERT_NE(tiles, nullptr);
  // The brush mode is stored as a number, and 3 must stay the rectangle brush for stored maps to
  // keep their meaning.
  EXPECT_EQ(tiles->autoTileBrushMode, XMapAutoTileBrushMode::AutoTileBrush_Rect);
  EXPECT_EQ(tiles->autoTileBrushWidth, 4);
  EXPECT_EQ(tiles->autoTilePrefab.Get(), point);
  auto* editor = copy->GetComponent<XMapTileEditor>();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->mapTileCircles.size(), 1u);
  EXPECT_EQ(editor->mapTileCircles[0].circleId, 7);
  EXPECT_EQ(editor->mapTileCircles[0].circleRadius, 2);
  EXPECT_FALSE(editor->enabled());  // no world map on the stage
}

}  // namespace
