/*
 * Looks up materials by index and swaps their textures, treating a destroyed material like an
 * empty entry.
 */
#include "map/XMapTileMeta.h"

#include <stdexcept>
#include <string>

#include "map/XMapArea.h"

engine::Material* XMapTileMeta::Find(const MatList& list, int index) {
  // A bad index is an ordinary miss here, while SetTexture throws for it.
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
  engine::Material* mat = list[static_cast<std::size_t>(index)].get();
  return mat && !mat->IsDestroyed() ? mat : nullptr;
}

void XMapTileMeta::SetTexture(MatList& list, int index, std::shared_ptr<engine::Texture> texture) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size())
    throw std::out_of_range("Index was out of range. Must be non-negative and less than the size of the "
                            "collection. (index " + std::to_string(index) + ", count " +
                            std::to_string(list.size()) + ")");
  engine::Material* mat = list[static_cast<std::size_t>(index)].get();
  // The texture is set on the shared material itself, not on a copy, so every holder of that
  // material sees the change.
  if (mat && !mat->IsDestroyed()) mat->set_mainTexture(std::move(texture));
}

std::shared_ptr<engine::Mesh> XMapTile::CreateDefaultTileMesh() { return XMapAreaMesh::CreateQuad(kMeshName, false); }
