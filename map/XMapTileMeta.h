#pragma once
// The world map ground's tile materials: three indexed lists (tile, crossing, edge) whose main
// textures the scripts swap, so every tile drawing with a material changes at once; the tile
// marker with the default tile quad. Main thread only.

#include <memory>
#include <vector>

#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MonoBehaviour.h"
#include "engine/Texture.h"

class XMapTileMeta : public engine::MonoBehaviour {
 public:
  using MatList = std::vector<std::shared_ptr<engine::Material>>;

  MatList mapTileMatList;
  MatList mapCrossMatList;
  MatList mapEdgeMatList;
  std::vector<std::shared_ptr<engine::Texture>> mapTextureList;  // kept for the scripts
  std::vector<std::shared_ptr<engine::Texture>> egdeTextureList;  // kept for the scripts

  // Null for an index outside the list (or an empty entry).
  engine::Material* MapTileMatFind(int index) const { return Find(mapTileMatList, index); }
  engine::Material* MapCrossMatFind(int index) const { return Find(mapCrossMatList, index); }
  engine::Material* MapEdgeMatFind(int index) const { return Find(mapEdgeMatList, index); }
  void MapTileMatClear() { mapTileMatList.clear(); }
  void MapCrossMatClear() { mapCrossMatList.clear(); }
  void MapEdgeMatClear() { mapEdgeMatList.clear(); }
  // Null is taken too.
  void MapTileMatAdd(std::shared_ptr<engine::Material> mat) { mapTileMatList.push_back(std::move(mat)); }
  void MapCrossMatAdd(std::shared_ptr<engine::Material> mat) { mapCrossMatList.push_back(std::move(mat)); }
  void MapEgdeMatAdd(std::shared_ptr<engine::Material> mat) { mapEdgeMatList.push_back(std::move(mat)); }
  // The entry's "_MainTex" becomes the texture; an empty entry is skipped. An index outside the
  // list throws std::out_of_range (the script boundary makes it the caller's error).
  void SetMatTexture(int index, std::shared_ptr<engine::Texture> texture) {
    SetTexture(mapTileMatList, index, std::move(texture));
  }
  void SetCrossMatTexture(int index, std::shared_ptr<engine::Texture> texture) {
    SetTexture(mapCrossMatList, index, std::move(texture));
  }
  void SetEdgeMatTexture(int index, std::shared_ptr<engine::Texture> texture) {
    SetTexture(mapEdgeMatList, index, std::move(texture));
  }

 private:
  static engine::Material* Find(const MatList& list, int index);
  static void SetTexture(MatList& list, int index, std::shared_ptr<engine::Texture> texture);
};

class XMapTile : public engine::MonoBehaviour {
 public:
  static constexpr const char* kMeshName = "XMapTileMesh";
  uint8_t _button1 = 0;  // inspector only

  // The default area quad named "XMapTileMesh", normals not recalculated.
  static std::shared_ptr<engine::Mesh> CreateDefaultTileMesh();
  // Does nothing.
  void RebuildTileMesh() {}
  // The stored mesh (none unless set).
  engine::Mesh* tileMesh() const { return mMesh.get(); }
  void set_tileMesh(std::shared_ptr<engine::Mesh> mesh) { mMesh = std::move(mesh); }

 private:
  std::shared_ptr<engine::Mesh> mMesh;
};
