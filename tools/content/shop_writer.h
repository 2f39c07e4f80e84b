// The skate shop's and the options screen's content: the deck barrel with its
// five face textures, the truck, the options icons (memory card, boombox,
// controller), one 8-bit picture for every deck of the roster and of the
// custom slots, the placeholder deck, the shop icons, the brand logos, the
// backgrounds and panels, and the packs options.pre, equipsel.pre and
// eqlogos.pre.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/bmp_writer.h"
#include "tools/content/demo.h"
#include "tools/content/psx_writer.h"

// The barrel's face texture checksums, face 0 first.
extern const uint32_t ShopWriter_FaceChecksums[5];

// The barrel: five deck panels (model k textured with face k's checksum),
// each facing the camera at yaw 0, 300 units out from the barrel's axis.
psxw::File ShopWriter_Barrel();
// The truck: axle, baseplate and two wheels, seen from the front.
psxw::File ShopWriter_Truck();
// A deck picture: 32 x 128, 8-bit, the deck's colours with its number.
BmpImage ShopWriter_Deck(int32_t set, int32_t deck);

// The shop's background "q7bgd5.bmp" (512 x 240): its title, and the names
// of the four board stat bars, white (index 100) on a dark shadow (101).
BmpImage ShopWriter_ShopBackground();
bool ShopWriter_WriteDemo(const DemoContext& ctx);
