// Every item kind of the built sample data, made by ID through the factory with the game's Item,
// Game, DamageCalculate and MossbellLib modules, its sprite built from the item sheet by the real
// sprite module with textures made by the graphics library on the software device.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/animation/OxMADObject.h"
#include "engine/system/OxStringConvert.h"
#include "game/item/CItem.h"
#include "game/item/CItemFactory.h"
#include "game/scriptcommand/CDamageCalculateCommand.h"
#include "game/scriptcommand/CGameCommand.h"
#include "game/scriptcommand/CItemCommand.h"
#include "game/scriptcommand/CMossbellLibCommand.h"
#include "graphics/include/IOrvexGraphics.h"
#include "tests/game/shell/GameTestContext.h"

namespace {

using Fenwarrow::ScriptModule;
using Fenwarrow::Item::CItem;
using Fenwarrow::Item::CItemFactory;
using Orvex::MossbellLib::OxMADObject;

// Opens the sample archives, a 64 x 64 graphics device with a renderer, the four script modules
// the item scripts use, and the item factory. items_ keeps made items, and with them their
// sprites, alive until TearDown.
class SampleItems : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::u16string> paths;
        // The seven data archives are opened in one call. Any non-zero result stops set-up before
        // graphics or modules are built.
        for (const char* archive :
             {"d000.bin", "d100.bin", "d200.bin", "d300.bin", "d400.bin", "d500.bin", "d900.bin"}) {
            paths.push_back(TempFolder::engineForm(std::filesystem::path(ORVEX_RUN_DIR) / archive));
        }
        Orvex::FileArchiver::OxArchiveOptions options;
        ASSERT_EQ(context_.reader.openArchives(paths, options), 0u);

        // The renderer exists before the MossbellLib factory below, which reaches renderer_
        // through the captured this.
        graphics_ = OXCreateGraphics(Orvex::Graphics::kOxGraphicsVersion);
        ASSERT_NE(graphics_, nullptr);
        Orvex::Graphics::OxGraphicsParameters parameters;
        parameters.width = 64;
        parameters.height = 64;
        ASSERT_EQ(graphics_->initialize(0, &parameters), Orvex::Graphics::kOxOk);
        ASSERT_EQ(graphics_->createRenderer(&renderer_), Orvex::Graphics::kOxOk);

        // provideAllModules runs first, so the four factories assigned after it are the ones used
        // for those modules.
        context_.provideAllModules();
        context_.factories[ScriptModule::kItem] = [this] {
            return std::make_shared<Fenwarrow::ScriptCommand::CItemCommand>(context_);
        };
        context_.factories[ScriptModule::kGame] = [this] {
            return std::make_shared<Fenwarrow::ScriptCommand::CGameCommand>(context_);
        };
        context_.factories[ScriptModule::kDamageCalculate] = [this] {
            return std::make_shared<Fenwarrow::ScriptCommand::CDamageCalculateCommand>(context_);
        };
        context_.factories[ScriptModule::kMossbellLib] = [this] {
            return std::make_shared<Fenwarrow::ScriptCommand::CMossbellLibCommand>(renderer_, context_.reader);
        };
        // The factory is put on the context before initialize. Initialize must succeed before any
        // item can be made.
        context_.itemFactory = &factory_;
        ASSERT_TRUE(factory_.initialize());
    }

    void TearDown() override {
        // Items and their sprites are dropped before the renderer shuts down, so a texture still
        // in use shows up as a failed shutdown.
        items_.clear();
        if (renderer_ != nullptr) {
            // Fails when a texture outlived every sprite that used it.
            EXPECT_EQ(renderer_->shutdown(), Orvex::Graphics::kOxOk) << "textures still held";
            renderer_->release();
        }
        // The device is terminated only after the renderer has been released.
        if (graphics_ != nullptr) {
            graphics_->terminate();
            graphics_->release();
        }
    }

    GameTest::TestGameContext context_;
    CItemFactory factory_{context_};
    Orvex::Graphics::IOrvexGraphics* graphics_ = nullptr;
    Orvex::Graphics::IOrvexRenderer* renderer_ = nullptr;
    std::vector<std::shared_ptr<CItem>> items_;
};

TEST_F(SampleItems, EveryKindIsMadeByIdWithItsCategoryAndItsChip) {
    // The sample has sixteen kinds. Each one is made, kept in items_ so its sprite lives to
    // TearDown, and its folder checked.
    const std::vector<uint32_t> ids = factory_.getItemIDList();
    ASSERT_EQ(ids.size(), 16u);
    std::vector<std::pair<float, float>> chips;
    for (uint32_t id : ids) {
        const auto item = factory_.createItem(id);
        ASSERT_NE(item, nullptr) << id;
        items_.push_back(item);
        const std::u16string& folder = factory_.findItemInfo(id)->folder;
        EXPECT_EQ(item->getItemDirectory(), folder) << id;
        // "Item/<category name>/<code>/"
        const std::size_t slash = folder.find(u'/', 5);
        // The category name starts at index 5, just past "Item/", and ends at the next slash. For
        // "Item/Abc/001/", find returns 8 and substr(5, 3) gives "Abc".
        const char16_t* typeName = CItem::getItemTypeName(item->getItemType());
        ASSERT_NE(typeName, nullptr) << id;
        EXPECT_EQ(folder.substr(5, slash - 5), typeName) << id;
        EXPECT_FALSE(item->getName().empty()) << id;
        EXPECT_FALSE(item->getAboutText().empty()) << id;

        // The sprite: the item sheet made into a texture, one 80 x 80 chip of it, one frame,
        // playing (a stopped or empty sprite is never drawn).
        OxMADObject& sprite = *item->getAnimation();
        // Each sprite holds one texture, the item sheet, which is released right after its width
        // is read because the teardown fails on any texture still held. A width of at least 320
        // fits four 80-pixel chips across.
        ASSERT_EQ(sprite.getTextureCount(), 1u) << id;
        Orvex::Graphics::IOrvexTexture* sheet = sprite.getTexture(0);
        ASSERT_NE(sheet, nullptr) << id;
        EXPECT_GE(sheet->getWidth(), 320u) << id << ": four chips across";
        sheet->release();
        EXPECT_EQ(sprite.getTextureList().at(0)->getFileName(), u"Item/Texture/items.png") << id;
        ASSERT_EQ(sprite.getChipList().size(), 1u) << id;
        const auto chip = sprite.getChipList().at(0);
        EXPECT_EQ(chip->right - chip->left, 80.0f) << id;
        EXPECT_EQ(chip->bottom - chip->top, 80.0f) << id;
        EXPECT_EQ(sprite.getAnimationDataList().size(), 1u) << id;
        EXPECT_EQ(sprite.getState(), OxMADObject::kPlaying) << id;
        // The top-left corner of each kind's chip is collected for the check below.
        chips.emplace_back(chip->left, chip->top);
    }
    // Sixteen kinds, sixteen different chips of the 4 x 4 sheet.
    std::sort(chips.begin(), chips.end());
    // Once sorted, unique leaving the end in place means no two kinds share a chip. The first
    // corner (0, 0) and the last (240, 240) = (3 × 80, 3 × 80) fit a 4 x 4 sheet of 80-pixel
    // chips.
    EXPECT_EQ(std::unique(chips.begin(), chips.end()), chips.end());
    EXPECT_EQ(chips.front(), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(chips.back(), std::make_pair(240.0f, 240.0f));
}

// A kind's description lists the categories its weights favour by name, so every such category
// of the sample is named by the set-up script.
TEST_F(SampleItems, EveryCategoryAKindFavoursHasAName) {
    // Counts weights above zero across all kinds. The loop starts at category 1, so category 0 is
    // never checked for a name.
    int weighted = 0;
    for (uint32_t id : factory_.getItemIDList()) {
        const auto item = factory_.createItem(id);
        ASSERT_NE(item, nullptr) << id;
        items_.push_back(item);
        for (int32_t category = 1; category < CItemFactory::kCategoryCount; ++category) {
            if (item->getCategoryWeights()[static_cast<std::size_t>(category)] > 0.0f) {
                ++weighted;
                EXPECT_FALSE(factory_.getCategoryName(category).empty()) << id << " category " << category;
            }
        }
    }
    EXPECT_GT(weighted, 0) << "the sword favours beasts";
    // The set-up script names category 1 "獣".
    EXPECT_EQ(factory_.getCategoryName(1), u"獣");
}

// Each fixed ID is checked against one rule. 20 is an amulet, and 700 and 701 carry options 2 and
// 1, with 700 kept off the floor listing. 800 is hidden and used when taken, 400 is a holder with
// a push script, and 120 has ability 36. 600 uses the shared change-floor script, and 100 has
// attack 4 and weight 1 for category 1.
TEST_F(SampleItems, KindsTheNativeRulesNameBehaveAsTheyMust) {
    const auto worn = factory_.createItem(20);
    ASSERT_NE(worn, nullptr);
    EXPECT_EQ(worn->getItemType(), CItem::kAmulet);
    const auto down = factory_.createItem(700);
    const auto up = factory_.createItem(701);
    ASSERT_NE(down, nullptr);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(down->getStatus().getAnotherOption(), 2);
    EXPECT_EQ(up->getStatus().getAnotherOption(), 1);
    EXPECT_FALSE(down->isListedOnFloor());
    const auto trap = factory_.createItem(800);
    ASSERT_NE(trap, nullptr);
    EXPECT_FALSE(trap->isVisible());
    EXPECT_TRUE(trap->getStatus().getUseIfTaken());
    const auto pot = factory_.createItem(400);
    ASSERT_NE(pot, nullptr);
    EXPECT_TRUE(pot->getStatus().getItemHolder());
    EXPECT_FALSE(pot->getPushScriptFileName().empty());
    const auto amulet = factory_.createItem(120);
    ASSERT_NE(amulet, nullptr);
    EXPECT_TRUE(amulet->getStatus().checkAbility(36));
    const auto cake = factory_.createItem(600);
    ASSERT_NE(cake, nullptr);
    EXPECT_EQ(cake->getChangeFloorScriptFileName(), u"Script/Item/Action/ChangeFloor.lua");
    const auto sword = factory_.createItem(100);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->getStatus().getAttack(), 4);
    EXPECT_FLOAT_EQ(sword->getCategoryWeights()[1], 1.0f);
}

}  // namespace
