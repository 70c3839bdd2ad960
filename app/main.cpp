// zelmora: the headless game client.
#include <cstdio>
#include <cstring>

#include "engine/Log.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: zelmora [--help]\n");
      return 0;
    }
  }
  engine::Debug::SetEcho(true);
  engine::Debug::Log("zelmora started");
  return 0;
}
