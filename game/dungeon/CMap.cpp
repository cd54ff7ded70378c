/*
 * Keeps one dungeon floor as a row-major vector of cells (cell (x, y) at index y * width + x), a
 * list of shared rooms and a list of chip layers. create and clear rebuild or empty the grid, and
 * clear first cuts each object's link to a cell that is about to vanish. Cells hold raw pointers
 * to rooms: assignRoomCells and setRoomCells write them by clipping each room rectangle to the
 * map, and clearRoom removes them together with the rooms. serialize writes and reads one fixed
 * order (header numbers, rooms, fixed-size cell records, chip layers), and a failed read leaves
 * the map cleared.
 */
#include "game/dungeon/CMap.h"

#include <algorithm>

#include "engine/serialization/OxSerializer.h"
#include "game/dungeon/CCellObject.h"
#include "game/dungeon/CSerializeInfo.h"
#include "game/dungeon/SerializedList.h"
#include "engine/system/OxSystemFacade.h"

namespace Fenwarrow::Dungeon {

namespace {

// Works in 64 bits so the product of any two int32 sizes cannot overflow before the comparison;
// with kMaxCells at 2^20, 1024 x 1024 = 1048576 passes and 1024 x 1025 is refused.
bool isAcceptedSize(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width * height <= CMap::kMaxCells;
}

// The smallest saved room: five numbers, a gate count and the two record flags.
constexpr uint32_t kMinRoomBytes = 26;
// The smallest saved chip layer: an empty name, the flag, an empty chip set and entry count.
constexpr uint32_t kMinLayerBytes = 11;

}  // namespace

bool CMap::create(uint32_t cellSize, int32_t width, int32_t height) {
    // The checks run before clear(), so a refused call leaves the old cells, rooms and layers
    // untouched.
    if (cellSize == 0 || !isAcceptedSize(width, height)) {
        return false;
    }
    clear();
    cellSize_ = cellSize;
    // Cells are filled row by row; on a 10-wide map cell (3, 2) lands at index 2 * 10 + 3 = 23,
    // the same index getCell computes.
    cells_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]
                .initialize({x, y});
        }
    }
    width_ = width;
    height_ = height;
    // The room's bounds are inclusive, hence width - 1 and height - 1; no cell links to it until
    // assignRoomCells or setRoomCells runs.
    addRoom(CRoom(0, 0, width - 1, height - 1));
    return true;
}

void CMap::clear() {
    // The objects standing on the cells outlive them (a floor script may rebuild the map while
    // its actors and items are in play): none may keep a link to a cell that is gone.
    for (CMapCell& cell : cells_) {
        for (CCellObject* object : cell.objects) {
            // Only a link into this very cell is cut; an object listed here whose cell is already
            // another one keeps that link.
            if (object != nullptr && object->getCell() == &cell) {
                object->setCell(nullptr);
            }
        }
    }
    // cellSize_ is left as it was; create and readBody both set it again.
    width_ = 0;
    height_ = 0;
    cells_.clear();
    rooms_.clear();
    chipLayers_.clear();
    startPosition_ = {0, 0};
}

CMapCell* CMap::getCell(MapPoint point) {
    // isInside is tested first, so the computed index always lies inside cells_.
    return isInside(point) ? &cells_[static_cast<std::size_t>(point.y) * static_cast<std::size_t>(width_) +
                                     static_cast<std::size_t>(point.x)]
                           : nullptr;
}

// Forwards to the non-const overload, which only reads, so the bounds rule lives in one place.
const CMapCell* CMap::getCell(MapPoint point) const { return const_cast<CMap*>(this)->getCell(point); }

CRoom* CMap::getRoom(int32_t index) const { return getSharedRoom(index).get(); }

std::shared_ptr<CRoom> CMap::getSharedRoom(int32_t index) const {
    // The unsigned cast folds the negative case into the range check: -1 becomes 4294967295, which
    // no room count reaches.
    return static_cast<uint32_t>(index) < rooms_.size() ? rooms_[static_cast<uint32_t>(index)] : nullptr;
}

int32_t CMap::indexOfRoom(const CRoom* room) const {
    for (std::size_t i = 0; i < rooms_.size(); ++i) {
        if (rooms_[i].get() == room) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

CRoom* CMap::addRoom(const CRoom& room) {
    // Each room is its own heap object, so growing rooms_ moves only the shared pointers and the
    // CRoom addresses held by cells stay valid.
    rooms_.push_back(std::make_shared<CRoom>(room));
    return rooms_.back().get();
}

void CMap::clearRoom() {
    rooms_.clear();
    for (CMapCell& cell : cells_) {
        // Without this, cells would keep raw pointers to rooms that rooms_.clear() may have freed.
        cell.room = nullptr;
    }
}

template <typename Visit>
void CMap::forEachCellIn(const CRoom& room, Visit visit) {
    // A room from x -2 to 12 on a 10-wide map visits x 0 to 9; a room wholly outside leaves right
    // below left or bottom above top and visits nothing, so getCell never returns null inside the
    // loops.
    const int32_t left = std::max(room.left, 0);
    const int32_t top = std::max(room.top, 0);
    const int32_t right = std::min(room.right, width_ - 1);
    const int32_t bottom = std::min(room.bottom, height_ - 1);
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            visit(*getCell({x, y}));
        }
    }
}

bool CMap::assignRoomCells() {
    // Existing links are not cleared first, so a cell linked by setRoomCells or a previous call is
    // reported like an overlap before being overwritten; the result is always true.
    for (const std::shared_ptr<CRoom>& room : rooms_) {
        forEachCellIn(*room, [&room](CMapCell& cell) {
            if (cell.room != nullptr) {
                Orvex::System::debugOutput(u"部屋が重なっている");
            }
            cell.room = room.get();
        });
    }
    return true;
}

void CMap::setRoomCells(CRoom* room) {
    // A null room is ignored; unlike assignRoomCells this neither reports nor spares cells already
    // linked to another room.
    if (room != nullptr) {
        forEachCellIn(*room, [room](CMapCell& cell) { cell.room = room; });
    }
}

bool CMap::serialize(Orvex::Serialization::OxSerializer& serializer, const CSerializeInfo& info) {
    if (serializer.isWriting()) {
        return writeBody(serializer, info);
    }
    // The header reads are not checked one by one, so the serializer's own failure flag is tested
    // as well.
    if (readBody(serializer, info) && !serializer.hasReadFailed()) {
        return true;
    }
    // The restored objects outlive this map's cells; clearing unlinks them.
    clear();
    return false;
}

// A path is appended once per failing chip info, so a path shared by two infos can appear twice.
std::vector<std::u16string> CMap::loadChipTextures(Orvex::IO::StreamIO::IOrvexStreamReader& reader,
                                                   Orvex::Graphics::IOrvexTextureManager* textureManager) {
    std::vector<std::u16string> missing;
    for (std::size_t i = 0; i < chipLayers_.size(); ++i) {
        const auto& infos = chipLayers_.at(i)->getChipSet().getChipInfos();
        for (std::size_t j = 0; j < infos.size(); ++j) {
            if (!infos.at(j)->loadTexture(reader, textureManager)) {
                missing.push_back(infos.at(j)->getTexturePath());
            }
        }
    }
    return missing;
}

bool CMap::writeBody(Orvex::Serialization::OxSerializer& serializer, const CSerializeInfo& info) const {
    // Fields go out in exactly the order readBody takes them; a change on one side needs the same
    // change on the other.
    serializer.write32(cellSize_);
    serializer.write32(width_);
    serializer.write32(height_);
    serializer.write32(startPosition_.x);
    serializer.write32(startPosition_.y);
    serializer.write32(static_cast<uint32_t>(rooms_.size()));
    for (const std::shared_ptr<CRoom>& room : rooms_) {
        if (!room->serialize(serializer)) {
            return false;
        }
    }
    serializer.write32(static_cast<uint32_t>(cells_.size()));
    for (const CMapCell& cell : cells_) {
        // Object pointers leave as identities from info, so the stream holds no addresses;
        // readBody maps them back through info.findCellObject.
        MapCellRecord record;
        record.initialized = cell.initialized ? 1 : 0;
        record.x = cell.x;
        record.y = cell.y;
        record.drawX = cell.drawX;
        record.drawY = cell.drawY;
        record.cellType = cell.cellType;
        record.tracked = cell.tracked ? 1 : 0;
        record.objectCount = cell.objectCount;
        // Every slot is written, whatever objectCount holds, so each record keeps its fixed size.
        for (std::size_t i = 0; i < CMapCell::kObjectSlots; ++i) {
            record.objects[i] = info.findIdentity(cell.objects[i]);
        }
        uint8_t bytes[MapCellRecord::kSize];
        record.encode(bytes);
        serializer.writeBlock(bytes, sizeof(bytes));
    }
    serializer.write32(static_cast<uint32_t>(chipLayers_.size()));
    for (std::size_t i = 0; i < chipLayers_.size(); ++i) {
        // The reader refuses a layer that does not cover the map cell for cell.
        if (chipLayers_.at(i)->getEntries().size() != cells_.size() || !chipLayers_.at(i)->serialize(serializer)) {
            return false;
        }
    }
    return true;
}

bool CMap::readBody(Orvex::Serialization::OxSerializer& serializer, const CSerializeInfo& info) {
    // Starting from clear() means nothing of the previous map survives, even when the read stops
    // halfway.
    clear();
    serializer.read32(cellSize_);
    serializer.read32(width_);
    serializer.read32(height_);
    serializer.read32(startPosition_.x);
    serializer.read32(startPosition_.y);
    // width_ and height_ come straight from the stream, so this check is what bounds the later
    // cell count and resize by kMaxCells.
    if (cellSize_ == 0 || !isAcceptedSize(width_, height_)) {
        return false;
    }
    uint32_t roomCount = 0;
    // Each count is read with the smallest size its element takes in the stream: kMinRoomBytes
    // here, MapCellRecord::kSize for cells, kMinLayerBytes for layers.
    if (!serializer.readCount(roomCount, kMinRoomBytes)) {
        return false;
    }
    for (uint32_t i = 0; i < roomCount; ++i) {
        auto room = std::make_shared<CRoom>();
        // A failing room ends the read; the rooms already pushed are dropped by the clear() in
        // serialize.
        if (!room->serialize(serializer, info.getFloor())) {
            return false;
        }
        rooms_.push_back(std::move(room));
    }
    uint32_t cellCount = 0;
    if (!serializer.readCount(cellCount, MapCellRecord::kSize) ||
        cellCount != static_cast<uint32_t>(width_) * static_cast<uint32_t>(height_)) {
        return false;
    }
    cells_.resize(cellCount);
    for (CMapCell& cell : cells_) {
        uint8_t bytes[MapCellRecord::kSize];
        if (!serializer.readBlock(bytes, sizeof(bytes))) {
            return false;
        }
        const MapCellRecord record = MapCellRecord::decode(bytes);
        // Positions and types come from the record, not from the cell's index; the room link is
        // not stored and is rebuilt by assignRoomCells below.
        cell.initialized = record.initialized != 0;
        cell.x = record.x;
        cell.y = record.y;
        cell.drawX = record.drawX;
        cell.drawY = record.drawY;
        cell.cellType = record.cellType;
        cell.tracked = record.tracked != 0;
        // Only objects restored with this floor come back; the slots stay packed and counted.
        const uint32_t saved = std::min<uint32_t>(record.objectCount, CMapCell::kObjectSlots);
        for (uint32_t i = 0; i < saved; ++i) {
            if (CCellObject* object = info.findCellObject(record.objects[i])) {
                cell.addObject(object);
            }
        }
    }
    // Runs once every cell exists; overlapping saved rooms are reported here as on any call.
    assignRoomCells();
    if (!readSerializedList<CChipLayer>(serializer, kMinLayerBytes, chipLayers_)) {
        return false;
    }
    // The renderer reads one entry per cell of every layer.
    for (std::size_t i = 0; i < chipLayers_.size(); ++i) {
        if (chipLayers_.at(i)->getEntries().size() != cells_.size()) {
            return false;
        }
    }
    return true;
}

}  // namespace Fenwarrow::Dungeon
