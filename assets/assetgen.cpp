// Writes the board pictures and sounds into one folder, from which the control libraries
// embed them:  assetgen OUTPUT_DIR
#include <exception>
#include <iostream>

#include "assets/AssetSet.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: assetgen OUTPUT_DIR\n";
    return 2;
  }
  try {
    assets::WriteAssets(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "assetgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
