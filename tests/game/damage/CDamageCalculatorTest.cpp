/*
 * Tests the damage calculator against a scripted random source and a small dungeon floor. The
 * Damage fixture builds a fresh game, player and enemy. Each test fills the target's calculator
 * parameter record (kind, source, origin and values), runs it, then checks the returned result,
 * the actors' status and the log history. ScriptedRandom hands the calculation its draws in order,
 * so a test fixes the hit roll, blow factor and critical roll it needs. The static factor tables
 * are checked apart from any fixture. Table-driven tests call build() per case so that one case's
 * changes don't reach the next.
 */
#include "game/damage/CDamageCalculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>

#include "game/actor/CPlayer.h"
#include "game/actor/ConditionType.h"
#include "game/condition/CConditionController.h"
#include "game/dungeon/CDungeon.h"
#include "game/gamedata/CGameDataManager.h"
#include "game/item/CItem.h"
#include "game/item/CItemFactory.h"
#include "tests/game/dungeon/DungeonTestServices.h"
#include "tests/game/shell/GameTestContext.h"

namespace {

using Fenwarrow::CGameDataManager;
using Fenwarrow::Actor::CActor;
using Fenwarrow::Damage::CDamageCalculator;
using Fenwarrow::Damage::CDamageParam;
using Fenwarrow::Damage::CDamageWorld;
using Fenwarrow::Dungeon::CDungeon;
using Fenwarrow::Dungeon::CRoom;
using Fenwarrow::Dungeon::MapPoint;
using Fenwarrow::Item::CItem;

// Raw draws in the order the calculation asks for them; once they run out, the middle of the
// range (a hit roll of about 50, a blow factor of exactly 1.0, no critical).
class ScriptedRandom : public Orvex::Random::IOrvexRandomGenerator {
public:
    // The roll constants are used only through their names; tests put them in `draws` in the order
    // the calculation reads them.
    static constexpr uint32_t kSure = 0;                 // roll 1.0: every hit lands
    static constexpr uint32_t kMiss = 0xFFFFFFFFu;       // roll ~100: beyond every hit chance
    static constexpr uint32_t kRoll80 = 0xCC486770u;     // roll 80.0
    static constexpr uint32_t kFactorOne = 0x80000000u;  // blow factor 128 / 128
    static constexpr uint32_t kRoll20 = 0x31219DE6u;     // roll 20.0
    static constexpr uint32_t kAbove20 = 0x3121ADE6u;    // roll 20.0001
    static constexpr uint32_t kRoll75 = 0xBF5A81F0u;     // roll 75.0
    static constexpr uint32_t kAbove75 = 0xBF5A91F0u;    // roll 75.0001

    // Seeding does nothing, because every value comes from the `draws` queue or the fallback in
    // next().
    void seed(uint32_t) override {}
    uint32_t getSeed() override { return 0; }
    // Pops the front draw. Once the queue is empty it keeps returning kFactorOne, so a test needs
    // to script only the draws that matter to it.
    uint32_t next() override {
        if (draws.empty()) {
            return kFactorOne;
        }
        const uint32_t value = draws.front();
        draws.pop_front();
        return value;
    }
    // Tests assign this queue directly before each run; build() empties it.
    std::deque<uint32_t> draws;
};

// Routes every random draw the game makes through the scripted generator, so the calculator under
// test sees only the queued values.
class DamageContext : public GameTest::TestGameContext {
public:
    Orvex::Random::IOrvexRandomGenerator& getRandomGenerator() override { return scripted; }
    ScriptedRandom scripted;
};

// An enemy actor whose only extra is a count of onDamage calls, which the scapegoat tests read to
// confirm that the redirected damage reached it.
struct Enemy : CActor {
    using CActor::CActor;
    int32_t getActorType() const override { return kEnemy; }
    void onDamage() override { ++damageEvents; }
    int damageEvents = 0;
};

// Empty script functions, so that loading the player's setup script succeeds and changes nothing.
constexpr const char* kPlayerSetup = "function setActor(a) end function setup() end function setupAnimation() end";

// A 5 x 3 floor, all Floor; a room over the three left columns, a corridor to the right. The
// player stands at (1, 1) with an enemy east of it.
class Damage : public ::testing::Test {
protected:
    void SetUp() override {
        // Writes the scripts the game loads into a temporary archive. The AMU20 setup is needed
        // only when the factory builds the worn-out amulet.
        ScriptTest::openArchive(
            folder_, context_.reader,
            {{u"Actor/Player/HERO/setup.lua.lcd", ScriptTest::textBytes(kPlayerSetup), false},
             {u"Actor/Player/HERO/actor.lua.lcd", ScriptTest::textBytes(""), false},
             {u"Item/Amulet/AMU20/setup.lua.lcd", ScriptTest::textBytes("function initialize(item) end"), false}});
        context_.provideAllModules();
        // Every actor carries the real condition set, which the calculation reads and changes.
        context_.makeConditions = [](CActor& actor) {
            return std::make_unique<Fenwarrow::Actor::Condition::CConditionController>(actor);
        };
        build();
    }

    // A fresh game and floor.
    void build() {
        // Cleared first, because assigning data_ below destroys the old manager, and the context
        // must not point at it in between.
        context_.gameData = nullptr;
        enemy_.reset();
        player_.reset();
        // A new floor per build, so log history, turn participants and cell occupants start empty
        // for each case.
        floor_ = std::make_unique<CDungeon>(services_);
        data_ = std::make_unique<CGameDataManager>(context_);
        context_.gameData = data_.get();
        // Drops any draws a previous case left unused, so they can't leak into the next run.
        context_.scripted.draws.clear();
        queued_.clear();
        player_ = data_->getPlayer();
        ASSERT_NE(player_, nullptr);
        player_->setName(u"旅人");
        // These numbers feed the formula stated above BlowsFollowTheFormula: attack 10, force 8,
        // hunger 100 of 200, life 100 of 100 and defence 0.
        auto& status = player_->getStatus();
        status.setMaxLife(100.0f);
        status.setLife(100.0f);
        status.setMaxHungerPoint(200.0f);
        status.setHungerPoint(100.0f);
        status.setMaxForce(8);
        status.setForce(8);
        status.setAttack(10.0f);
        status.setDefense(0.0f);

        // Creates a 5 x 3 map; the 32 is passed through unchanged.
        ASSERT_TRUE(floor_->getMap().create(32, 5, 3));
        floor_->getMap().clearRoom();
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 5; ++x) {
                floor_->getMap().getCell({x, y})->cellType = Fenwarrow::Dungeon::kCellFloor;
            }
        }
        // Room cells are columns 0 to 2. Column 3 counts as corridor, which the corridor case
        // uses.
        CRoom room;
        room.left = 0;
        room.top = 0;
        room.right = 2;
        room.bottom = 2;
        floor_->getMap().addRoom(room);
        floor_->getMap().assignRoomCells();
        floor_->setPlayer(player_);
        floor_->addTurnParticipant(player_);
        ASSERT_TRUE(floor_->putCellObject(player_.get(), {1, 1}, false));
        enemy_ = addEnemy({2, 1});
        enemy_->setName(u"ネズミ");
        // The enemy's attack of 10 makes a bare enemy blow cost the player 10 life.
        enemy_->getStatus().setAttack(10.0f);
    }

    const std::vector<std::u16string>& lines() const { return floor_->getLogManager().getHistory(); }
    // The last two log lines: a hit is told as who struck whom, then how much.
    std::vector<std::u16string> lastTwoLines() const {
        const auto& all = lines();
        // With fewer than two lines it returns the whole history, so an EXPECT_EQ against two
        // lines fails instead of reading out of range.
        return all.size() < 2 ? all : std::vector<std::u16string>(all.end() - 2, all.end());
    }

    // An enemy at full life 100 with no defence. It joins the turn order, and its placement is
    // checked without ending the test.
    std::shared_ptr<Enemy> addEnemy(MapPoint point) {
        auto enemy = std::make_shared<Enemy>(context_);
        enemy->getStatus().setMaxLife(100.0f);
        enemy->getStatus().setLife(100.0f);
        enemy->getStatus().setDefense(0.0f);
        floor_->addTurnParticipant(enemy);
        EXPECT_TRUE(floor_->putCellObject(enemy.get(), point, false));
        return enemy;
    }
    std::shared_ptr<CItem> equip(int32_t type, std::initializer_list<uint32_t> abilities, int32_t value = 0) {
        // The item id depends only on the type, so the weapon, shield and amulet of one build get
        // distinct ids.
        auto item = std::make_shared<CItem>(context_, 100 + static_cast<uint32_t>(type));
        item->setItemType(type);
        item->getStatus().setSlotCount(4);
        for (uint32_t ability : abilities) {
            item->getStatus().addAbility(ability);
        }
        // Only a weapon keeps an attack value and only a shield a defence value; an amulet gets
        // neither.
        item->getStatus().setAttack(type == CItem::kWeapon ? value : 0);
        item->getStatus().setDefense(type == CItem::kShield ? value : 0);
        player_->addItem(item);
        if (type == CItem::kWeapon) {
            data_->setEquippedWeaponItem(item.get());
        } else if (type == CItem::kShield) {
            data_->setEquippedShieldItem(item.get());
        } else {
            data_->setEquippedAmuletItem(item.get());
        }
        return item;
    }
    // A blow of `from` against `to`.
    const CDamageCalculator::Result& blow(CActor& from, CActor& to, bool forceHit = false) {
        // Each actor's calculator keeps its own parameter record. clear() resets it before the
        // fields a plain melee blow needs are set.
        CDamageParam& param = CDamageCalculator::of(to).getParam();
        param.clear();
        param.kind = CDamageParam::kBlow;
        param.sourceType = CDamageParam::kSourceActor;
        param.originActor = &from;
        return run(to, forceHit);
    }
    // Runs the target's calculator with its parameters as they stand, lines logged.
    const CDamageCalculator::Result& run(CActor& to, bool forceHit = false) {
        CDamageCalculator& calculator = CDamageCalculator::of(to);
        // Turns logging on explicitly so that every run through run() writes its lines, whatever
        // an earlier run left set.
        calculator.setLogMessage(true);
        // The callback records each actor the calculation queues for a damage script, so tests can
        // tell whether a hit queued one.
        calculator.execute(CDamageWorld{context_, floor_.get(), [this](CActor& hurt) { queued_.push_back(&hurt); }},
                           forceHit);
        return calculator.getResult();
    }

    // Declaration order matters: services_ takes context_, and the actors must be released before
    // the context they were built with.
    TempFolder folder_;
    DamageContext context_;
    DungeonTest::TestDungeonServices services_{context_};
    std::unique_ptr<CDungeon> floor_;
    std::unique_ptr<CGameDataManager> data_;
    std::shared_ptr<Fenwarrow::Actor::CPlayer> player_;
    std::shared_ptr<Enemy> enemy_;
    std::vector<CActor*> queued_;
};

TEST(DamageFactors, PlayerBlowFactorsFollowTheirTables) {
    // Index n is the number of actors around the attacker. Zero and one neighbour both give 1.0,
    // and eight give 3.0.
    const float surrounding[] = {1.0f, 1.0f, 1.125f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f, 3.0f};
    for (int32_t n = 0; n <= 8; ++n) {
        EXPECT_FLOAT_EQ(CDamageCalculator::surroundingFactor(n), surrounding[n]) << n;
    }
    // Life 29 of 100 is below 30 percent and gives 1.25; exactly 30 percent gives 1.0.
    EXPECT_FLOAT_EQ(CDamageCalculator::pinchFactor(29.0f, 100.0f), 1.25f);
    EXPECT_FLOAT_EQ(CDamageCalculator::pinchFactor(30.0f, 100.0f), 1.0f);
    struct Hunger {
        float h, factor;
    };
    // Each band is tested at both edges. For example, 150.5 falls in the 1.125 band and 151 in the
    // 1.25 band, while exactly 200 gives 2.0. Near zero hunger (0.5) the factor rises back to
    // 1.25.
    for (const Hunger& c : {Hunger{200.0f, 2.0f}, Hunger{199.5f, 1.25f}, Hunger{151.0f, 1.25f}, Hunger{150.5f, 1.125f},
                            Hunger{101.0f, 1.125f}, Hunger{100.5f, 1.0f}, Hunger{51.0f, 1.0f}, Hunger{50.0f, 0.9f},
                            Hunger{26.0f, 0.9f}, Hunger{25.0f, 0.75f}, Hunger{1.0f, 0.75f}, Hunger{0.5f, 1.25f}}) {
        EXPECT_FLOAT_EQ(CDamageCalculator::fullnessFactor(c.h), c.factor) << c.h;
    }
    // The step thresholds are 5000 and 10000, both inclusive.
    EXPECT_FLOAT_EQ(CDamageCalculator::wealthFactor(10000), 1.25f);
    EXPECT_FLOAT_EQ(CDamageCalculator::wealthFactor(9999), 1.125f);
    EXPECT_FLOAT_EQ(CDamageCalculator::wealthFactor(5000), 1.125f);
    EXPECT_FLOAT_EQ(CDamageCalculator::wealthFactor(4999), 1.0f);
}

TEST(DamageFactors, WeaponCategoryFactorAddsSharedCategories) {
    using Categories = CDamageCalculator::Categories;
    // Builds a category array from index and value pairs, leaving every other slot at zero.
    auto with = [](std::initializer_list<std::pair<std::size_t, float>> values) {
        Categories c{};
        for (auto [index, value] : values) {
            c[index] = value;
        }
        return c;
    };
    struct Case {
        Categories target, weapon;
        float factor;
    };
    // Index 0 is the common category. Per the cases, a shared weak point replaces its 1.0 with
    // 1.5, and two shared weak points add up (1.0 + 2.0 on top of the base giving 3.0). Index 11
    // lets through only a weapon that carries it.
    const Case cases[] = {
        {with({}), with({{0, 1.0f}}), 1.0f},                                 // nothing shared
        {with({{0, 1.0f}}), with({{0, 1.0f}}), 1.0f},                        // the common category
        {with({{1, 1.0f}}), with({{0, 1.0f}, {1, 1.0f}}), 1.5f},             // a weak point
        {with({{0, 1.0f}, {1, 1.0f}}), with({{0, 1.0f}, {1, 1.0f}}), 1.5f},  // replaces the 1.0
        {with({{1, 3.0f}, {2, 1.0f}}), with({{1, 1.0f}, {2, 1.0f}}), 3.0f},  // two weak points add
        {with({{2, 1.0f}}), with({{2, 2.0f}}), 1.0f},                        // no common bit
        {with({{11, 1.0f}}), with({{11, 1.0f}}), 1.0f},                      // a spirit: the right weapon
        {with({{11, 1.0f}}), with({{0, 1.0f}}), 0.0f},                       // a spirit: any other
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FLOAT_EQ(CDamageCalculator::weaponCategoryFactor(cases[i].target, cases[i].weapon), cases[i].factor)
            << "case " << i;
    }
}

// Blows with a blow factor of exactly 1.0: an enemy of attack 10 deals 10 x 0.96875^defence;
// the player (attack 10, force 8, a room, one neighbour, fullness 100, no money) deals
// 10 x 0.5 x (8 x 0.125 + weapon x 0.0625) times its factors.
TEST_F(Damage, BlowsFollowTheFormula) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool playerAttacks;
        float lifeAfter;
    };
    // Worked numbers: the bare player deals 10 x 0.5 x (8 x 0.125) = 5, so 95 is left. A weapon of
    // 4 gives 10 x 0.5 x (1 + 0.25) = 6.25, expected as 6. A shield of 3 gives 10 x 0.96875^3 =
    // 9.09, expected as 9.
    const Case cases[] = {
        {"enemy, bare", [] {}, false, 90.0f},
        {"enemy, player's shield 3", [this] { equip(CItem::kShield, {}, 3); }, false, 91.0f},  // 9.09
        {"enemy of attack 0.4", [this] { enemy_->getStatus().setAttack(0.4f); }, false, 99.0f},
        {"player, bare", [] {}, true, 95.0f},
        {"player, weapon 4", [this] { equip(CItem::kWeapon, {}, 4); }, true, 94.0f},  // 6.25
        {"player, full", [this] { player_->getStatus().setHungerPoint(200.0f); }, true, 90.0f},
        {"player, nearly full", [this] { player_->getStatus().setHungerPoint(199.5f); }, true, 94.0f},
        {"player at 29%", [this] { player_->getStatus().setLife(29.0f); }, true, 94.0f},
        {"player at 30%", [this] { player_->getStatus().setLife(30.0f); }, true, 95.0f},
        {"player in a corridor",
         [this] {
             // Moves the player to column 3, outside the room. The enemy at (2, 1) is still its
             // one neighbour, and the blow falls from 5 to 4.5, expected as 4.
             ASSERT_TRUE(floor_->putCellObject(player_.get(), {3, 1}, false));
         },
         true, 96.0f},  // 4.5
        {"player, rich", [this] { data_->setPlayerMoney(10000); }, true, 94.0f},
        {"player, surrounded",
         [this] {
             // Two more enemies, at north and west, make three around the player:
             // surroundingFactor(3) is 1.25, so 5 becomes 6.25, expected as 6.
             addEnemy({1, 0}), addEnemy({0, 1});
         },
         true, 94.0f},                                                                       // 3 around
        {"enemy defence 4", [this] { enemy_->getStatus().setDefense(4.0f); }, true, 96.0f},  // 4.40
    };
    for (const Case& c : cases) {
        build();
        c.arrange();
        CActor& from = c.playerAttacks ? static_cast<CActor&>(*player_) : *enemy_;
        CActor& to = c.playerAttacks ? static_cast<CActor&>(*enemy_) : *player_;
        // Only the hit roll is scripted; the blow factor then comes from the fallback and is
        // exactly 1.0, so no critical happens.
        context_.scripted.draws = {ScriptedRandom::kSure};
        const auto& result = blow(from, to);
        EXPECT_TRUE(result.isHit) << c.what;
        EXPECT_FALSE(result.isCritical) << c.what;
        EXPECT_FLOAT_EQ(to.getStatus().getLife(), c.lifeAfter) << c.what;
        // The reported damage must equal the life actually lost, which ties result.damage to the
        // whole-point value.
        EXPECT_FLOAT_EQ(result.damage, 100.0f - c.lifeAfter) << c.what;
    }
}

TEST_F(Damage, ThePlayersShieldGuardsOnlyThePlayer) {
    equip(CItem::kShield, {}, 3);
    auto other = addEnemy({2, 2});
    context_.scripted.draws = {ScriptedRandom::kSure};
    // The same shield of 3 leaves another enemy at 90 but the player at 91.
    blow(*enemy_, *other);
    EXPECT_FLOAT_EQ(other->getStatus().getLife(), 90.0f);
    context_.scripted.draws = {ScriptedRandom::kSure};
    blow(*enemy_, *player_);
    EXPECT_FLOAT_EQ(player_->getStatus().getLife(), 91.0f);
}

TEST_F(Damage, HitsMissesParriesAndCriticals) {
    // A miss changes nothing, says so and queues no damage script.
    context_.scripted.draws = {ScriptedRandom::kMiss};
    // kMiss rolls past every hit chance, so life stays at 100 and only the miss line is logged.
    EXPECT_FALSE(blow(*enemy_, *player_).isHit);
    EXPECT_FLOAT_EQ(player_->getStatus().getLife(), 100.0f);
    EXPECT_EQ(lines().back(), u"<0:COLOR>ネズミ</COLOR>の攻撃はあたらなかった。");
    EXPECT_TRUE(queued_.empty());
    // Forced, the same roll hits.
    context_.scripted.draws = {ScriptedRandom::kMiss};
    // forceHit skips the hit roll. The same kMiss draw then lands for the full 10 and queues the
    // player for its damage script.
    EXPECT_TRUE(blow(*enemy_, *player_, true).isHit);
    EXPECT_EQ(lastTwoLines(), (std::vector<std::u16string>{u"<0:COLOR>ネズミ</COLOR>は<0:COLOR>旅人</COLOR>に",
                                                           u"<1:COLOR>10</COLOR>のダメージを与えた！"}));
    EXPECT_EQ(queued_, std::vector<CActor*>{player_.get()});
    // So does a forced shot.
    build();
    // A shot (kDanmaku) is built by hand because blow() always sets a melee kind.
    CDamageParam& shot = CDamageCalculator::of(*player_).getParam();
    shot.clear();
    shot.kind = CDamageParam::kDanmaku;
    shot.sourceType = CDamageParam::kSourceActor;
    shot.originActor = enemy_.get();
    context_.scripted.draws = {ScriptedRandom::kMiss};
    EXPECT_TRUE(run(*player_, true).isHit);
    EXPECT_FLOAT_EQ(player_->getStatus().getLife(), 90.0f);

    // Dodging (27) makes a roll of 80 miss; sure aim (53) does too; sure hit (33) hits anyway.
    build();
    // Ability numbers are passed as plain values, taken from the comment above; each case rebuilds
    // so only one ability is worn.
    equip(CItem::kShield, {27});
    context_.scripted.draws = {ScriptedRandom::kRoll80};
    EXPECT_FALSE(blow(*enemy_, *player_).isHit);
    build();
    equip(CItem::kWeapon, {53});
    context_.scripted.draws = {ScriptedRandom::kRoll80};
    EXPECT_FALSE(blow(*player_, *enemy_).isHit);
    build();
    equip(CItem::kWeapon, {33});
    context_.scripted.draws = {ScriptedRandom::kMiss};
    EXPECT_TRUE(blow(*player_, *enemy_).isHit);

    // A parrying target (category bit 10) takes nothing.
    build();
    // With the parry bit set the blow counts as not hit and the life stays untouched, even on a
    // sure roll.
    enemy_->getStatus().setCategory(CDamageCalculator::kParryBit, true);
    context_.scripted.draws = {ScriptedRandom::kSure};
    EXPECT_FALSE(blow(*player_, *enemy_).isHit);
    EXPECT_FLOAT_EQ(enemy_->getStatus().getLife(), 100.0f);
    EXPECT_EQ(lines().back(), u"<0:COLOR>旅人</COLOR>の攻撃は受け流された。");

    // Strength (10) strikes critically on a roll of 1 in 100: double damage.
    build();
    equip(CItem::kWeapon, {10});
    // Three draws: a sure hit, a blow factor of exactly 1.0, and 0 as the critical draw. The bare
    // 5 is doubled to 10.
    context_.scripted.draws = {ScriptedRandom::kSure, ScriptedRandom::kFactorOne, 0};
    const auto& result = blow(*player_, *enemy_);
    EXPECT_TRUE(result.isCritical);
    EXPECT_FLOAT_EQ(enemy_->getStatus().getLife(), 90.0f);
    // Three lines in all: the critical line first, then the two-line report of the hit.
    EXPECT_EQ(lines().size(), 3u);
    EXPECT_EQ(lines().front(), u"会心の一撃！");
}

TEST_F(Damage, FixedDamageAndExplosions) {
    CDamageParam& param = CDamageCalculator::of(*player_).getParam();
    param.clear();
    param.kind = CDamageParam::kFixed;
    // A negative fixed value takes life, so -7 leaves 93. With an origin actor the report names
    // both sides over two lines.
    param.fixedValue = -7.0f;
    param.originActor = enemy_.get();
    EXPECT_TRUE(run(*player_).isHit);
    EXPECT_FLOAT_EQ(player_->getStatus().getLife(), 93.0f);
    EXPECT_EQ(lastTwoLines(), (std::vector<std::u16string>{u"<0:COLOR>ネズミ</COLOR>は<0:COLOR>旅人</COLOR>に",
                                                           u"<1:COLOR>7</COLOR>のダメージを与えた！"}));
    // Without an origin actor, the same -7 is reported as one line about the target alone.
    param.originActor = nullptr;
    run(*player_);
    EXPECT_EQ(lines().back(), u"<0:COLOR>旅人</COLOR>は<1:COLOR>7</COLOR>のダメージを受けた！");

    CDamageParam& kill = CDamageCalculator::of(*enemy_).getParam();
    kill.clear();
    kill.kind = CDamageParam::kFixed;
    // fixedKill takes the life to zero whatever its value, and logs a single line.
    kill.fixedKill = true;
    run(*enemy_);
    EXPECT_FLOAT_EQ(enemy_->getStatus().getLife(), 0.0f);
    EXPECT_EQ(lines().back(), u"<0:COLOR>ネズミ</COLOR>を死に誘った。");

    // An explosion leaves the player one point, even one that had less, or half its life with
    // the mine ability (21); an enemy none.
    struct Blast {
        const char* what;
        bool onPlayer;
        bool mine;
        float lifeBefore;
        float lifeAfter;
    } blasts[] = {
        {"player", true, false, 100.0f, 1.0f},
        {"player below one point", true, false, 0.5f, 1.0f},
        {"player with the mine ability", true, true, 100.0f, 50.0f},
        {"enemy", false, false, 100.0f, 0.0f},
    };
    for (const Blast& b : blasts) {
        build();
        if (b.mine) {
            equip(CItem::kAmulet, {21});
        }
        CActor& target = b.onPlayer ? static_cast<CActor&>(*player_) : *enemy_;
        target.getStatus().setLife(b.lifeBefore);
        CDamageParam& blast = CDamageCalculator::of(target).getParam();
        blast.clear();
        blast.kind = CDamageParam::kExplosion;
        // Damage is checked as before minus after, so a negative result in the below-one-point
        // case is expected.
        EXPECT_FLOAT_EQ(run(target).damage, b.lifeBefore - b.lifeAfter) << b.what;
        EXPECT_FLOAT_EQ(target.getStatus().getLife(), b.lifeAfter) << b.what;
    }
}

// The log lines are on in a new calculator and after every reset of its record; only a run
// told otherwise after the reset is silent.
TEST_F(Damage, AResetRecordWritesItsLines) {
    const std::u16string line = u"<0:COLOR>旅人</COLOR>は<1:COLOR>7</COLOR>のダメージを受けた！";
    struct Case {
        const char* what;
        bool silenceBeforeReset;
        bool silenceAfterReset;
        bool logged;
    } cases[] = {
        {"new calculator", false, false, true},
        {"silenced, then reset", true, false, true},
        {"reset, then silenced", false, true, false},
    };
    for (const Case& c : cases) {
        build();
        CDamageCalculator& calculator = CDamageCalculator::of(*player_);
        // Silencing before clear() is undone by the reset, because the record starts each run with
        // logging on.
        if (c.silenceBeforeReset) {
            calculator.setLogMessage(false);
        }
        CDamageParam& param = calculator.getParam();
        param.clear();
        param.kind = CDamageParam::kFixed;
        param.fixedValue = -7.0f;
        if (c.silenceAfterReset) {
            calculator.setLogMessage(false);
        }
        // Unlike run(), this calls execute directly, with no queue callback and no explicit
        // setLogMessage(true), so the record's own log flag decides.
        calculator.execute(CDamageWorld{context_, floor_.get(), {}}, false);
        EXPECT_FLOAT_EQ(player_->getStatus().getLife(), 93.0f) << c.what;
        EXPECT_EQ(!lines().empty() && lines().back() == line, c.logged) << c.what;
    }
}

TEST_F(Damage, StatusChangesAndTheWornAmulet) {
    // Clears the target's record, lets `set` fill the status deltas, and runs it; a positive value
    // raises a stat and a negative one lowers it.
    auto change = [this](CActor& target, auto set) {
        CDamageParam& param = CDamageCalculator::of(target).getParam();
        param.clear();
        param.kind = CDamageParam::kActorStatus;
        set(param.actorStatus);
        return run(target);
    };
    // A hunger gain of 20 raises 100 to 120, and the line reports the 20.
    change(*player_, [](auto& s) { s.hungerPoint = 20.0f; });
    EXPECT_FLOAT_EQ(player_->getStatus().getHungerPoint(), 120.0f);
    EXPECT_EQ(lines().back(), u"<0:COLOR>旅人</COLOR>は満腹度が<1:COLOR>20</COLOR>上がった！");
    // With the no-hunger-loss bit set, a hunger delta of -50 is dropped and the value stays at
    // 120.
    player_->getStatus().setStabilityState(CDamageCalculator::kNoHungerLossBit, true);
    change(*player_, [](auto& s) { s.hungerPoint = -50.0f; });
    EXPECT_FLOAT_EQ(player_->getStatus().getHungerPoint(), 120.0f);
    change(*player_, [](auto& s) { s.life = -30.0f; });
    EXPECT_EQ(lines().back(), u"<0:COLOR>旅人</COLOR>はHPが<1:COLOR>30</COLOR>下がった！");
    // The line tells what the setter let through, in whole points: a heal near full life, a
    // loss below zero.
    player_->getStatus().setMaxLife(40.0f);
    // With 3.5 of headroom, a heal of 25 only fills to 40, and the line reports 4, the amount let
    // through rounded to whole points.
    player_->getStatus().setLife(36.5f);
    change(*player_, [](auto& s) { s.life = 25.0f; });
    EXPECT_FLOAT_EQ(player_->getStatus().getLife(), 40.0f);
    EXPECT_EQ(lines().back(), u"<0:COLOR>旅人</COLOR>はHPが<1:COLOR>4</COLOR>回復した！");
    // At 40 life a loss of 100 is reported as 40, the amount the setter actually took.
    change(*player_, [](auto& s) { s.life = -100.0f; });
    EXPECT_EQ(lines().back(), u"<0:COLOR>旅人</COLOR>はHPが<1:COLOR>40</COLOR>下がった！");
    player_->getStatus().setLife(40.0f);

    // The warding amulet keeps the level; on a roll of 20 or less it wears out into item 20,
    // which takes its place and stays equipped, the other equipment untouched.
    player_->getStatus().setLevel(5);
    auto sword = equip(CItem::kWeapon, {});
    auto amulet = equip(CItem::kAmulet, {36});
    auto shield = equip(CItem::kShield, {});
    // One draw decides wear. A high roll keeps both the level and the same amulet object.
    context_.scripted.draws = {0xFFFFFFFFu};  // roll 96: no wear
    change(*player_, [](auto& s) { s.level = -1; });
    EXPECT_EQ(player_->getStatus().getLevel(), 5);
    EXPECT_EQ(data_->getEquippedAmuletItem(), amulet);
    // Without a worn-out kind the amulet stays.
    context_.scripted.draws = {0};
    change(*player_, [](auto& s) { s.level = -1; });
    EXPECT_EQ(data_->getEquippedAmuletItem(), amulet);

    Fenwarrow::Item::CItemFactory factory(context_);
    // Registers the worn-out kind under the path whose setup script SetUp wrote, so the factory
    // can build it.
    factory.addItemInfo(CDamageCalculator::kWornAmuletItem, u"Item/Amulet/AMU20/");
    context_.itemFactory = &factory;
    // The amulet's inventory slot, recorded before the run, so the test can check that the
    // replacement takes the same slot.
    const int32_t index = player_->findItem(amulet.get());
    context_.scripted.draws = {0};
    change(*player_, [](auto& s) { s.level = -1; });
    EXPECT_EQ(player_->getStatus().getLevel(), 5);
    const auto worn = data_->getEquippedAmuletItem();
    ASSERT_NE(worn, nullptr);
    EXPECT_EQ(worn->getItemID(), CDamageCalculator::kWornAmuletItem);
    // The new item takes the old slot and the old amulet leaves the inventory, while weapon and
    // shield keep their places.
    EXPECT_EQ(player_->findItem(worn.get()), index);
    EXPECT_EQ(player_->findItem(amulet.get()), -1);
    EXPECT_EQ(data_->getEquippedWeaponItem(), sword);
    EXPECT_EQ(data_->getEquippedShieldItem(), shield);
}

TEST_F(Damage, AScapegoatTakesWhatWasMeantForAnother) {
    auto goat = addEnemy({3, 2});
    // The scapegoat bit on any enemy on the floor makes it take the target's damage record instead
    // of the target.
    goat->getStatus().setStabilityState(CDamageCalculator::kScapegoatBit, true);
    CDamageParam& param = CDamageCalculator::of(*player_).getParam();
    param.clear();
    param.kind = CDamageParam::kFixed;
    param.fixedValue = -12.0f;
    // The player's -12 fixed damage is diverted, so its life stays at 100.
    run(*player_);
    EXPECT_FLOAT_EQ(player_->getStatus().getLife(), 100.0f);
    // The goat's record receives a copy of the kind and value, the original target as origin, and
    // a damage name of its own. Its onDamage fires once.
    const CDamageParam& taken = CDamageCalculator::of(*goat).getParam();
    EXPECT_EQ(taken.kind, CDamageParam::kFixed);
    EXPECT_FLOAT_EQ(taken.fixedValue, -12.0f);
    EXPECT_EQ(taken.originActor, player_.get());
    EXPECT_EQ(taken.damageName, u"呪詛返し");
    EXPECT_EQ(goat->damageEvents, 1);
}

// A status change with anything but gains in it reaches the scapegoat as it is; one of nothing
// but gains passes on the record's item change, and an item change of nothing but gains (its
// slot count aside) a fixed damage of what was computed: nothing yet.
TEST_F(Damage, AScapegoatTakesAStatusChangeAsItIsUnlessItHoldsOnlyGains) {
    auto goat = addEnemy({3, 2});
    goat->getStatus().setStabilityState(CDamageCalculator::kScapegoatBit, true);
    // Both initialisers fill fields in declaration order. The 0 in itemGains is the slot count,
    // which the rule ignores.
    const CDamageParam::ActorStatus gains{1, 2.0f, 3.0f, 4.0f, 5.0f, 6, 7};
    const CDamageParam::ItemStatus itemGains{nullptr, 1, 2, 0, 3, 4, 5, 6};
    struct Case {
        const char* what;
        int32_t kind;
        CDamageParam::ActorStatus actor;
        CDamageParam::ItemStatus item;
        int32_t taken;
    };
    CDamageParam::ActorStatus oneLoss = gains;
    oneLoss.life = -3.0f;
    CDamageParam::ItemStatus itemLoss = itemGains;
    itemLoss.frozen = 0;
    // Expected kinds: any loss in the actor deltas passes on as kActorStatus; actor gains only
    // pass on the item record; gains only in both turn into kFixed with fixedValue still 0.
    const Case cases[] = {
        {"a loss of life", CDamageParam::kActorStatus, oneLoss, {}, CDamageParam::kActorStatus},
        {"actor gains only", CDamageParam::kActorStatus, gains, itemLoss, CDamageParam::kItemStatus},
        {"actor and item gains only", CDamageParam::kActorStatus, gains, itemGains, CDamageParam::kFixed},
        {"an item value not raised", CDamageParam::kItemStatus, {}, itemLoss, CDamageParam::kItemStatus},
        {"item gains only", CDamageParam::kItemStatus, {}, itemGains, CDamageParam::kFixed},
    };
    // No rebuild between cases, so the same goat takes all five runs and its event count reaches
    // five.
    for (const Case& c : cases) {
        CDamageParam& param = CDamageCalculator::of(*player_).getParam();
        param.clear();
        param.kind = c.kind;
        param.actorStatus = c.actor;
        param.itemStatus = c.item;
        run(*player_);
        const CDamageParam& taken = CDamageCalculator::of(*goat).getParam();
        EXPECT_EQ(taken.kind, c.taken) << c.what;
        // Fields not carried by the passed-on kind must read as zero, which shows the goat's
        // record is cleared before it is filled.
        EXPECT_EQ(taken.actorStatus.life, c.taken == CDamageParam::kActorStatus ? c.actor.life : 0.0f) << c.what;
        EXPECT_EQ(taken.itemStatus.attack, c.taken == CDamageParam::kItemStatus ? c.item.attack : 0) << c.what;
        EXPECT_EQ(taken.itemStatus.frozen, c.taken == CDamageParam::kItemStatus ? c.item.frozen : 0) << c.what;
        EXPECT_FLOAT_EQ(taken.fixedValue, 0.0f) << c.what;
    }
    EXPECT_EQ(goat->damageEvents, 5);
    EXPECT_FLOAT_EQ(player_->getStatus().getLife(), 100.0f) << "the target is spared";
}

TEST_F(Damage, ItemStatusChangesTheNamedItem) {
    auto sword = equip(CItem::kWeapon, {}, 5);
    sword->setName(u"どうの剣");
    auto change = [this, &sword](int32_t attack) {
        CDamageParam& param = CDamageCalculator::of(*player_).getParam();
        param.clear();
        param.kind = CDamageParam::kItemStatus;
        // The record names its item directly, so the change applies to that object whatever slot
        // it is in.
        param.itemStatus.item = sword.get();
        param.itemStatus.attack = attack;
        return run(*player_);
    };
    // Attack 5 minus 2 leaves 3, and the line reports the 2 that was lost.
    EXPECT_TRUE(change(-2).isHit);
    EXPECT_EQ(sword->getStatus().getAttack(), 3);
    EXPECT_EQ(lines().back(), u"<0:COLOR>どうの剣</COLOR>は攻撃力が<1:COLOR>2</COLOR>下がった！");
    // With the wear-proof ability the same change is refused: it reports no hit and the attack
    // stays at 3.
    sword->getStatus().addAbility(CDamageCalculator::kAbilityWearProof);
    EXPECT_FALSE(change(-2).isHit);
    EXPECT_EQ(sword->getStatus().getAttack(), 3);
}

}  // namespace

namespace {

using namespace Fenwarrow::Actor;

// A drunk lands a blow on a roll of 20 or less (75 with sure aim), a shot as anyone would, and
// every blow it lands is critical.
TEST_F(Damage, ADrunkSeldomHitsButHitsHard) {
    struct Case {
        const char* what;
        bool playerAttacks;
        bool sureAim;
        int32_t kind;
        uint32_t roll;
        bool hit;
        float lifeAfter;
    } cases[] = {
        {"enemy, roll 20", false, false, CDamageParam::kBlow, ScriptedRandom::kRoll20, true, 80.0f},
        {"enemy, roll above 20", false, false, CDamageParam::kBlow, ScriptedRandom::kAbove20, false, 100.0f},
        {"player with sure aim, roll 75", true, true, CDamageParam::kBlow, ScriptedRandom::kRoll75, true, 90.0f},
        {"player with sure aim, above 75", true, true, CDamageParam::kBlow, ScriptedRandom::kAbove75, false, 100.0f},
        {"enemy's shot, roll 80", false, false, CDamageParam::kDanmaku, ScriptedRandom::kRoll80, true, 90.0f},
    };
    for (const Case& c : cases) {
        build();
        if (c.sureAim) {
            equip(CItem::kWeapon, {CDamageCalculator::kAbilitySureAim});
        }
        CActor& from = c.playerAttacks ? static_cast<CActor&>(*player_) : *enemy_;
        CActor& to = c.playerAttacks ? static_cast<CActor&>(*enemy_) : *player_;
        // The condition goes on the attacker, so its effect on the hit chance and on criticals is
        // what gets tested.
        ASSERT_TRUE(from.getConditions()->addCondition(kConditionDrunken)) << c.what;
        CDamageParam& param = CDamageCalculator::of(to).getParam();
        param.clear();
        param.kind = c.kind;
        param.sourceType = CDamageParam::kSourceActor;
        param.originActor = &from;
        context_.scripted.draws = {c.roll};
        const auto& result = run(to);
        EXPECT_EQ(result.isHit, c.hit) << c.what;
        // In every case, including the shot, the expected critical flag equals the expected hit.
        EXPECT_EQ(result.isCritical, c.hit) << c.what;
        EXPECT_FLOAT_EQ(to.getStatus().getLife(), c.lifeAfter) << c.what;
        // The critical line is checked only for blows, since only blow cases are expected to log
        // it.
        if (c.hit && c.kind == CDamageParam::kBlow) {
            EXPECT_NE(std::find(lines().begin(), lines().end(), u"会心の一撃！"), lines().end()) << c.what;
        }
    }
}

// An invincible target is hit but loses nothing to blows, shots, explosions and fixed damage,
// and takes only gains of its numbers; its own hunger is the one loss it still feels.
TEST_F(Damage, AnInvincibleTargetOnlyGains) {
    ASSERT_TRUE(player_->getConditions()->addCondition(kConditionInvincible));
    context_.scripted.draws = {ScriptedRandom::kSure};
    // The blow lands for 0: it is reported as a zero-damage line and, with nothing lost, no damage
    // script is queued.
    const auto& struck = blow(*enemy_, *player_);
    EXPECT_TRUE(struck.isHit);
    EXPECT_FLOAT_EQ(struck.damage, 0.0f);
    EXPECT_EQ(lastTwoLines(), (std::vector<std::u16string>{u"<0:COLOR>ネズミ</COLOR>は<0:COLOR>旅人</COLOR>に",
                                                           u"<1:COLOR>0</COLOR>のダメージを与えた！"}));
    EXPECT_TRUE(queued_.empty());

    // Each call resets the player's record to an attack from the enemy, lets `set` pick the kind,
    // and gives a sure roll.
    auto hit = [this](auto set) {
        CDamageParam& param = CDamageCalculator::of(*player_).getParam();
        param.clear();
        param.sourceType = CDamageParam::kSourceActor;
        param.originActor = enemy_.get();
        set(param);
        context_.scripted.draws = {ScriptedRandom::kSure};
        return run(*player_).isHit;
    };
    hit([](CDamageParam& p) { p.kind = CDamageParam::kDanmaku; });
    hit([](CDamageParam& p) { p.kind = CDamageParam::kExplosion; });
    hit([](CDamageParam& p) {
        p.kind = CDamageParam::kFixed;
        p.fixedValue = -30.0f;
    });
    hit([](CDamageParam& p) {
        p.kind = CDamageParam::kFixed;
        p.fixedKill = true;
    });
    // A loss of life through a status change is refused (not hit); only a gain such as +10 to max
    // life gets through.
    EXPECT_FALSE(hit([](CDamageParam& p) {
        p.kind = CDamageParam::kActorStatus;
        p.actorStatus.life = -10.0f;
    }));
    EXPECT_FLOAT_EQ(player_->getStatus().getLife(), 100.0f);
    EXPECT_TRUE(hit([](CDamageParam& p) {
        p.kind = CDamageParam::kActorStatus;
        p.actorStatus.maxLife = 10.0f;
    }));
    EXPECT_FLOAT_EQ(player_->getStatus().getMaxLife(), 110.0f);

    EXPECT_FALSE(hit([](CDamageParam& p) {
        p.kind = CDamageParam::kActorStatus;
        p.actorStatus.hungerPoint = -5.0f;
    }));
    EXPECT_FLOAT_EQ(player_->getStatus().getHungerPoint(), 100.0f);
    // The same hunger loss is taken when the player is its own origin, so only self-caused hunger
    // loss reaches an invincible actor.
    EXPECT_TRUE(hit([this](CDamageParam& p) {
        p.kind = CDamageParam::kActorStatus;
        p.originActor = player_.get();
        p.actorStatus.hungerPoint = -5.0f;
    }));
    EXPECT_FLOAT_EQ(player_->getStatus().getHungerPoint(), 95.0f);
}

// Condition damage puts the condition on and says so in the condition's own word; a condition
// already on, a number that names none, and (for an invincible target) any condition that does
// not help it change nothing; a scapegoat takes it instead of its target.
TEST_F(Damage, ConditionDamagePutsTheConditionOn) {
    // Sets a condition record from the player, returns whether it took hold, and logs only on
    // success.
    auto inflict = [this](CActor& target, int32_t type) {
        CDamageParam& param = CDamageCalculator::of(target).getParam();
        param.clear();
        param.kind = CDamageParam::kCondition;
        param.sourceType = CDamageParam::kSourceActor;
        param.originActor = player_.get();
        param.conditionType = type;
        return run(target).isHit;
    };
    EXPECT_TRUE(inflict(*enemy_, kConditionConfusion));
    EXPECT_TRUE(enemy_->hasCondition(kConditionConfusion));
    EXPECT_EQ(lines().back(), u"<0:COLOR>ネズミ</COLOR>は混乱！");
    const std::size_t logged = lines().size();
    // The same condition again, the unused number 23 and -1 are all refused; the log size stays
    // unchanged across the three runs.
    EXPECT_FALSE(inflict(*enemy_, kConditionConfusion));
    EXPECT_FALSE(inflict(*enemy_, 23));
    EXPECT_FALSE(inflict(*enemy_, -1));
    EXPECT_EQ(lines().size(), logged);
    EXPECT_TRUE(inflict(*enemy_, kConditionScapegoat));
    EXPECT_EQ(lines().back(), u"<0:COLOR>ネズミ</COLOR>は囮になった！");

    ASSERT_TRUE(player_->getConditions()->addCondition(kConditionInvincible));
    // While invincible the player refuses confusion but accepts the strong condition, which helps
    // it.
    EXPECT_FALSE(inflict(*player_, kConditionConfusion));
    EXPECT_FALSE(player_->hasCondition(kConditionConfusion));
    EXPECT_TRUE(inflict(*player_, kConditionStrong));
    EXPECT_TRUE(player_->hasCondition(kConditionStrong));

    // The scapegoat is added after the earlier runs, so they were not diverted.
    auto scapegoat = addEnemy({0, 0});
    scapegoat->getStatus().setStabilityState(CDamageCalculator::kScapegoatBit, true);
    // The blind condition goes to the scapegoat's record and not the enemy, so the call reports no
    // hit.
    EXPECT_FALSE(inflict(*enemy_, kConditionBlind));
    EXPECT_FALSE(enemy_->hasCondition(kConditionBlind));
    EXPECT_EQ(scapegoat->damageEvents, 1);
    const CDamageParam& passed = CDamageCalculator::of(*scapegoat).getParam();
    EXPECT_EQ(passed.kind, CDamageParam::kCondition);
    EXPECT_EQ(passed.conditionType, kConditionBlind);
}

// A Mobbly fights and is hit in its own body: the player's weapon adds nothing to its blows and
// its shield guards nothing.
TEST_F(Damage, AMobblyFightsWithoutItsEquipment) {
    // Without the Mobbly condition these would give a blow of 6.25 (94 left) and a shield-reduced
    // hit of 9.09 (91 left).
    equip(CItem::kWeapon, {}, 4);
    equip(CItem::kShield, {}, 3);
    ASSERT_TRUE(player_->getConditions()->addCondition(kConditionMobbly));
    context_.scripted.draws = {ScriptedRandom::kSure};
    blow(*player_, *enemy_);
    // 95 is the bare-hand 5, so the weapon of 4 counts for nothing.
    EXPECT_FLOAT_EQ(enemy_->getStatus().getLife(), 95.0f);
    context_.scripted.draws = {ScriptedRandom::kSure};
    blow(*enemy_, *player_);
    // The full 10 gets through, so the shield of 3 guards nothing.
    EXPECT_FLOAT_EQ(player_->getStatus().getLife(), 90.0f);
}

}  // namespace
