#include "records/captions.h"

#include "records/dont_destory.h"

#include <algorithm>

namespace Vaultmere {
namespace {

// One row per caption: the key the scenes use, then English, then Korean. Short enough for the
// phone-sized buttons and labels they sit on (the screen checks fail a caption that overflows).
constexpr CaptionEntry kCaptions[] = {
    // common
    {"common.ok", "OK", "확인"},
    {"common.cancel", "Cancel", "취소"},
    {"common.close", "Close", "닫기"},
    {"common.send", "Send", "보내기"},
    // the battle's buttons and panel
    {"battle.endTurn", "End turn", "턴 종료"},
    {"battle.giveUp", "Give up", "항복"},
    {"battle.over.lobby", "Back to the lobby", "로비로 돌아가기"},
    // the result screen
    {"result.win", "Victory", "승리"},
    {"result.lose", "Defeat", "패배"},
    {"result.draw", "Draw", "무승부"},
    {"result.sideWin", "Win", "승"},
    {"result.sideLose", "Lose", "패"},
    {"result.sideDraw", "Draw", "무"},
    {"result.castle", "Castle damage", "성 피해"},
    {"result.kept", "Toys kept", "남은 토이"},
    {"result.defeated", "Toys defeated", "쓰러뜨린 토이"},
    {"result.rating", "Rating {} → {}", "평점 {} → {}"},
    {"result.tickets", "Tickets x{}", "티켓 x{}"},
    {"result.noTickets", "No tickets this time", "이번에는 티켓이 없습니다"},
    {"result.timeChips", "+{} time chips", "+{} 타임칩"},
    {"result.saving", "Saving the result...", "결과를 저장하는 중..."},
    {"result.saveFailed", "The result could not be saved.", "결과를 저장하지 못했습니다."},
    {"result.retry", "Try again", "다시 시도"},
    {"result.disputed", "The two boards disagree: this match is not counted.",
     "두 보드가 일치하지 않아 이 경기는 기록되지 않습니다."},
    {"battle.chat", "Chat", "채팅"},
    {"battle.mute", "Mute", "음소거"},
    {"battle.chatTitle", "Chat", "채팅"},
    {"battle.chatHint", "Type a message", "메시지를 입력하세요"},
    {"battle.opponent", "Opponent", "상대"},
    {"battle.rating", "Rating", "평점"},
    {"battle.enemyLeft", "Toys to place", "배치할 토이"},
    {"battle.energy", "Energy", "에너지"},
    {"battle.deck", "Your deck: toys left to place", "내 덱: 배치할 수 있는 토이 수"},
    {"battle.slotLeft", "Left", "남은 수"},
    {"battle.move", "Move", "이동"},
    {"battle.damage", "Damage", "공격력"},
    {"battle.lives", "Lives", "생명"},
    {"battle.selected", "Selected", "선택"},
    {"battle.unitInfo", "{} · {}", "{} · {}"},
    {"battle.level", "Lv {}", "Lv {}"},
    // banners and notices
    {"banner.place", "Place your toys", "토이를 배치하세요"},
    {"banner.redTurn", "Red's turn", "레드 턴"},
    {"banner.blueTurn", "Blue's turn", "블루 턴"},
    {"banner.shortTurn", "Short turn: 10 s", "짧은 턴: 10초"},
    {"banner.redAttack", "Red attacks", "레드 공격"},
    {"banner.blueAttack", "Blue attacks", "블루 공격"},
    {"banner.sortageEnergy", "Not enough energy", "에너지가 부족합니다"},
    {"banner.notarget", "No target in reach", "공격할 대상이 없습니다"},
    {"banner.RestrictArea", "You cannot place a toy there", "그곳에는 토이를 놓을 수 없습니다"},
    {"banner.LockOfToys", "No toys left in this slot", "이 슬롯에 남은 토이가 없습니다"},
    {"banner.EnemyTurn", "It is the opponent's turn", "상대의 턴입니다"},
    {"banner.redGaveUp", "Red gave up", "레드가 항복했습니다"},
    {"banner.blueGaveUp", "Blue gave up", "블루가 항복했습니다"},
    // dialogs
    {"giveUp.title", "Give up this battle?", "이 전투를 포기할까요?"},
    {"giveUp.body", "Your castle falls and the battle is lost.", "내 성이 무너지고 전투에서 집니다."},
    {"giveUp.ok", "Give up", "포기하기"},
    {"userOut.title", "The opponent has left.", "상대가 나갔습니다."},
    {"userOut.win", "Take the win", "승리 받기"},
    {"userOut.keep", "Keep playing", "계속하기"},
    // chess kinds, for a unit's details
    {"kind.king", "King", "킹"},
    {"kind.queen", "Queen", "퀸"},
    {"kind.rook", "Rook", "룩"},
    {"kind.bishop", "Bishop", "비숍"},
    {"kind.knight", "Knight", "나이트"},
    {"kind.pawn", "Pawn", "폰"},
    {"kind.none", "Puppet", "인형"},
    // the Zero game
    {"zero.guess", "Your guess: how many thumbs up?", "예상: 올라갈 엄지 수는?"},
    {"zero.guess1", "1", "1"},
    {"zero.guess2", "2", "2"},
    {"zero.guess3", "3", "3"},
    {"zero.guess4", "4", "4"},
    {"zero.hold", "Hold the screen to lower your thumbs", "화면을 누르고 있으면 엄지가 내려갑니다"},
    {"zero.you", "You", "나"},
    {"zero.opponent", "Opponent", "상대"},
    {"zero.turnsLeft", "Turns left", "남은 턴"},
    {"zero.pot", "Capsule pot", "캡슐 항아리"},
    {"zero.chat", "Chat", "채팅"},
    {"zero.mute", "Mute", "음소거"},
    {"zero.lucky", "Lucky cards: open two", "행운의 카드: 두 장을 여세요"},
    {"zero.phrase0", "Hello!", "안녕하세요!"},
    {"zero.phrase1", "Good luck!", "행운을 빌어요!"},
    {"zero.phrase2", "Nice one!", "멋져요!"},
    {"zero.phrase3", "Oops...", "이런..."},
    {"zero.phrase4", "Hurry up!", "서둘러요!"},
    {"zero.phrase5", "Well played!", "잘했어요!"},
    // start-up notices
    {"startup.saveReset", "Your saved game could not be read. It was set aside and the game starts afresh.",
     "저장된 게임을 읽을 수 없어 따로 보관하고 처음부터 시작합니다."},
};

} // namespace

std::span<const CaptionEntry> allCaptions() {
    return kCaptions;
}

bool hasCaption(std::string_view key) {
    return std::any_of(std::begin(kCaptions), std::end(kCaptions),
                       [&](const CaptionEntry& e) { return e.key == key; });
}

std::string_view caption(std::string_view key, Language language) {
    for (const CaptionEntry& e : kCaptions)
        if (e.key == key) return language == Language::Korean ? e.korean : e.english;
    return {};
}

Language languageFromName(std::string_view name) {
    return name == "Korean" ? Language::Korean : Language::English;
}

std::string_view languageName(Language language) {
    return language == Language::Korean ? "Korean" : "English";
}

Language languageForLocale(std::string_view locale) {
    return locale.size() >= 2 && locale.substr(0, 2) == "ko" ? Language::Korean : Language::English;
}

Language languageOf(eng::World& world) {
    const Languge* holder = findLanguge(world);
    return holder ? languageFromName(holder->language) : Language::English;
}

Languge& setLanguage(eng::World& world, Language language) {
    Languge* holder = findLanguge(world);
    if (!holder) {
        eng::Object& o = world.createObject(kLangugeObject);
        holder = &o.addComponent<Languge>();
        o.addComponent<DontDestory>();
    }
    holder->language = std::string(languageName(language));
    return *holder;
}

std::string captionFor(eng::World& world, std::string_view key) {
    return std::string(caption(key, languageOf(world)));
}

std::string formatCaption(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    auto next = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            if (next != values.end()) out += *next++;
            ++i;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

std::string formatCaptionFor(eng::World& world, std::string_view key,
                             std::initializer_list<std::string_view> values) {
    return formatCaption(caption(key, languageOf(world)), values);
}

eng::Text& captionLabel(eng::Object& object, std::string_view key) {
    auto* text = object.getComponent<eng::Text>();
    if (!text) text = &object.addComponent<eng::Text>();
    text->text = captionFor(object.world(), key);
    auto* label = object.getComponent<LangugeStatue>();
    if (!label) label = &object.addComponent<LangugeStatue>();
    label->targetLanguge = {std::string(caption(key, Language::English)),
                            std::string(caption(key, Language::Korean))};
    return *text;
}

} // namespace Vaultmere
