/*
 * Turns a caption key into the English or Korean wording that goes on screen, using one constant
 * table. The chosen language is kept by name in a component in the world, and lookups made for a
 * world read it afresh, taking English when no holder is found. Fixed wording goes through a label
 * component that remembers its key, so it can be written again later; wording with figures or
 * names in it is built as a plain string from a pattern. A change of language therefore takes two
 * steps in order: store the language, then refresh the labels.
 */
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
    // the signs of the skill previews
    {"preview.sign.rage", "hp 50% attack x2", "체력 50% 공격 x2"},
    {"preview.sign.attackTwice", "attack x2", "공격 x2"},
    {"preview.sign.moveNuff", "Move Nuff", "이동 감소"},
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
    // the lobby: header, navigation, panels, quit dialog
    {"lobby.level", "Lv.", "Lv."},
    {"lobby.nav.toy", "Toys", "토이"},
    {"lobby.nav.castle", "Castles", "성"},
    {"lobby.nav.battle", "Battle", "전투"},
    {"lobby.nav.shop", "Shop", "상점"},
    {"lobby.nav.social", "Social", "소셜"},
    {"lobby.panel.toys", "My toys", "내 토이"},
    {"lobby.panel.deck", "Deck", "덱"},
    {"lobby.panel.castles", "Castles", "성"},
    {"lobby.panel.battle", "Battle", "전투"},
    {"lobby.panel.shop", "Shop", "상점"},
    {"lobby.panel.social", "Chat, guild and ranking", "채팅, 길드, 랭킹"},
    // lobby chat, ranking and island
    {"chat.tab.chat", "Chat", "채팅"},
    {"chat.tab.rank", "Ranking", "랭킹"},
    {"chat.tab.island", "Island", "섬"},
    {"chat.send", "Send", "보내기"},
    {"chat.hint", "Type a message", "메시지를 입력하세요"},
    {"chat.leave", "Leave", "나가기"},
    {"chat.join", "Join", "입장"},
    {"chat.noChannel", "Not in a channel", "채널에 없음"},
    {"chat.members", "{}/{}", "{}/{}"},
    {"chat.name", "[{}]", "[{}]"},
    {"chat.from", "from {}", "{}님으로부터"},
    {"chat.to", "to {}", "{}님에게"},
    {"chat.info.left", "{} Left.", "{}님이 나갔습니다."},
    {"chat.info.blocked", "Block chat from {}.", "{}님의 채팅을 차단합니다."},
    {"chat.info.noSuchName", "This nickname does not exist.", "존재하지 않는 닉네임입니다."},
    {"chat.info.unblocked", "Unblock from {}.", "{}님의 차단을 해제합니다."},
    {"chat.info.notBlocked", "This nickname doesn't exist on your block list.",
     "차단 목록에 없는 닉네임입니다."},
    {"chat.info.badCommand", "Bad command.", "잘못된 명령입니다."},
    {"chat.info.noTarget", "Please enter a destination.", "대상을 입력하세요."},
    {"chat.info.self", "can't whisper to myself.", "자신에게 귓속말할 수 없습니다."},
    {"chat.info.refused", "The line was not sent.", "메시지를 보내지 못했습니다."},
    {"chat.channels", "Channels", "채널"},
    {"chat.channelsTitle", "Public channels", "공개 채널"},
    {"chat.back", "Back", "돌아가기"},
    {"chat.whisper", "Whisper", "귓속말"},
    {"chat.whisperTo", "Whisper to {}", "{}님에게 귓속말"},
    {"chat.block", "block", "차단"},
    {"chat.unblock", "unblock", "차단 해제"},
    {"chat.close", "Close", "닫기"},
    {"chat.blockedBtn", "Blocked", "차단 목록"},
    {"chat.blockedTitle", "Blocked players", "차단한 플레이어"},
    {"chat.blockedHint", "Tap a name to unblock it.", "이름을 누르면 차단이 해제됩니다."},
    {"chat.blockedNone", "Nobody is blocked.", "차단한 플레이어가 없습니다."},
    {"chat.notice.repeat", "Do not plastering.", "같은 말을 반복하지 마세요."},
    {"chat.notice.idle", "Time out for not chat.", "대화가 없어 시간이 초과되었습니다."},
    {"rank.title", "Thumbs-up ranking", "추천 랭킹"},
    {"rank.place", "{} th", "{} th"},
    {"rank.noData", "no data", "no data"},
    {"rank.no", "no", "no"},
    {"rank.mine", "My place", "내 순위"},
    {"rank.prev", "Previous", "이전"},
    {"rank.next", "Next", "다음"},
    {"island.found", "Found an island", "섬 만들기"},
    {"island.nameHint", "Island name", "섬 이름"},
    {"island.tribe.HUMAN", "Human", "인간"},
    {"island.tribe.ELF", "Elf", "엘프"},
    {"island.tribe.UNDEAD", "Undead", "언데드"},
    {"island.tribe.GOBLINE", "Goblin", "고블린"},
    {"island.mine", "Mine", "광산"},
    {"island.grain", "Grain", "곡물"},
    {"island.house", "House", "주택"},
    {"island.gas", "Gas", "가스"},
    {"island.stock", "{} / {}", "{} / {}"},
    {"island.made", "+{}", "+{}"},
    {"island.collect", "Collect", "수확"},
    {"lobby.shop.money", "Money offers", "골드 상품"},
    {"lobby.shop.time", "Time chip offers", "타임칩 상품"},
    {"lobby.float.money", "Money", "골드"},
    {"lobby.float.time", "Time chips", "타임칩"},
    {"lobby.fight", "Fight", "전투 시작"},
    {"lobby.fight.hint", "Your deck and castle against another player",
     "내 덱과 성으로 다른 플레이어와 싸웁니다"},
    {"deck.overlapToy", "This toy is already in your deck.", "이미 덱에 있는 장난감입니다."},
    {"deck.onlyPawn", "Only pawns can stand in the first four slots.",
     "앞의 네 칸에는 폰만 놓을 수 있습니다."},
    {"deck.onlyOneKing", "Only one king fits in a deck.", "덱에는 킹을 하나만 놓을 수 있습니다."},
    {"deck.onlyOneQueen", "Only one queen fits in a deck.", "덱에는 퀸을 하나만 놓을 수 있습니다."},
    {"deck.timesUpToy", "A rented toy's time is up: it left your deck.",
     "대여 시간이 끝난 장난감이 덱에서 빠졌습니다."},
    {"deck.emptySlot", "Fill all eight deck slots first.", "덱의 여덟 칸을 모두 채워 주세요."},
    {"deck.puzzleLock", "This castle is not built yet. Pick another race.",
     "아직 짓지 않은 성입니다. 다른 종족을 고르세요."},
    {"deck.badDeck", "This deck cannot go to a match.", "이 덱으로는 대전할 수 없습니다."},
    {"race.HUMAN", "Human", "인간"},
    {"race.ELF", "Elf", "엘프"},
    {"race.UNDEAD", "Undead", "언데드"},
    {"race.GOBLINE", "Goblin", "고블린"},
    {"race.prev", "<", "<"},
    {"race.next", ">", ">"},
    {"lobby.quit.ask", "Leave the game?", "게임을 종료할까요?"},
    {"lobby.quit.yes", "Leave", "종료"},
    {"lobby.quit.no", "Stay", "계속"},
    {"lobby.review.thanks", "Thank you for feedback", "의견 감사드립니다."},
    // start-up notices
    {"startup.saveReset", "Your saved game could not be read. It was set aside and the game starts afresh.",
     "저장된 게임을 읽을 수 없어 따로 보관하고 처음부터 시작합니다."},
    // the toy panel: roster cards, sorts, detail and level-up popups, celebration
    {"roster.level", "Lv.{}", "Lv.{}"},
    {"roster.max", "MAX", "MAX"},
    {"roster.copies", "{} / {}", "{} / {}"},
    {"roster.units", "x{}", "x{}"},
    {"roster.day", "d", "일"},
    {"roster.expired", "Rental over", "대여 종료"},
    {"roster.title", "Toys", "장난감"},
    {"roster.sortCount", "Units", "수량"},
    {"roster.sortLevel", "Level", "레벨"},
    {"roster.sortDamage", "Attack", "공격력"},
    {"roster.sortLive", "Lives", "생명력"},
    {"roster.sortMove", "Move", "이동"},
    {"roster.sortGradeUp", "Grade ▼", "등급 ▼"},
    {"roster.sortGradeDown", "Grade ▲", "등급 ▲"},
    {"roster.gain", "+ {}", "+ {}"},
    {"roster.gainShort", "+{}", "+{}"},
    {"roster.lives", "Lives", "생명력"},
    {"roster.attack", "Attack", "공격력"},
    {"roster.move", "Move", "이동"},
    {"roster.moveEnergy", "Move cost {}", "이동 비용 {}"},
    {"roster.units.label", "Units", "수량"},
    {"roster.timeChips", "Time chips", "타임칩"},
    {"roster.next", "Next level", "다음 레벨"},
    {"roster.levelUp", "Level up", "레벨 업"},
    {"roster.close", "Close", "닫기"},
    {"roster.preview", "Skill", "스킬"},
    {"roster.moveShow", "Moves", "이동"},
    {"roster.attackShow", "Strikes", "공격"},
    {"roster.raise", "+", "+"},
    {"roster.lower", "-", "-"},
    {"roster.target", "To", "목표"},
    {"roster.cost", "Cost", "비용"},
    {"roster.toyUp", "Level up!", "레벨 업!"},
    {"roster.tapToClose", "Tap to go back", "탭하여 돌아가기"},
    {"roster.lackOfTimeChip", "Not enough time chips.", "타임칩이 부족합니다."},
    {"roster.lackOfToy", "Not enough copies of this toy.", "장난감 카드가 부족합니다."},
    {"roster.levelUpRefused", "The level-up was not accepted. Nothing was spent.",
     "레벨 업이 거절되었습니다. 아무것도 사용되지 않았습니다."},
    {"roster.levelUpFailed", "No answer from the server. Try again.",
     "서버 응답이 없습니다. 다시 시도해 주세요."},
    {"roster.timesUpToy", "The rental of {} is over.", "{}의 대여 기간이 끝났습니다."},
    // the castle panel, its popups and the castle celebration
    {"castle.race.human", "Human castle", "인간 성"},
    {"castle.race.elf", "Elf castle", "엘프 성"},
    {"castle.race.undead", "Undead castle", "언데드 성"},
    {"castle.race.gobline", "Goblin castle", "고블린 성"},
    {"castle.level", "Lv.{}", "Lv.{}"},
    {"castle.max", "Max", "최대"},
    {"castle.gain", "+{}", "+{}"},
    {"castle.left", "<", "<"},
    {"castle.right", ">", ">"},
    {"castle.info", "Castle info", "성 정보"},
    {"castle.locked", "Locked: unlock", "잠김: 잠금 해제"},
    {"castle.life", "Life", "체력"},
    {"castle.attack", "Tower attack", "탑 공격력"},
    {"castle.energy", "Arrow energy", "화살 에너지"},
    {"castle.price", "Time chips", "타임칩"},
    {"castle.up", "Upgrade", "업그레이드"},
    {"castle.close", "Close", "닫기"},
    {"castle.unlock", "Unlock", "잠금 해제"},
    {"castle.cancel", "Cancel", "취소"},
    {"castle.unlockAsk", "Unlock the {} for {} time chips and one of each piece?",
     "{}을 잠금 해제할까요? 타임칩 {}개와 조각 하나씩이 듭니다."},
    {"castle.levelUp", "Castle level up!", "성 레벨 업!"},
    {"castle.tapToClose", "Tap to go back", "탭하여 돌아가기"},
    {"castle.puzzleLock", "This castle is locked. Collect its nine pieces first.",
     "잠긴 성입니다. 먼저 조각 아홉 개를 모으세요."},
    {"castle.puzzleCollect", "Collect all nine pieces to unlock this castle.",
     "이 성을 열려면 조각 아홉 개를 모두 모으세요."},
    {"castle.lackOfTimeChip", "Not enough time chips.", "타임칩이 부족합니다."},
    {"castle.refused", "The server did not accept it. Nothing was spent.",
     "서버가 받아들이지 않았습니다. 아무것도 사용되지 않았습니다."},
    {"castle.failed", "No answer from the server. Try again.", "서버 응답이 없습니다. 다시 시도해 주세요."},
    // toy names as the roster shows them
    {"toy.Adam", "Adam", "아담"},
    {"toy.Baba", "Baba", "바바"},
    {"toy.Baxter", "Baxter", "벡스터"},
    {"toy.Bianca", "Bianca", "비안카"},
    {"toy.Charlie", "Charlie", "찰리"},
    {"toy.Dino", "Dino", "디노"},
    {"toy.Edgar", "Edgar", "에드가"},
    {"toy.Esteban", "Esteban", "에스테반"},
    {"toy.Eve", "Eve", "이브"},
    {"toy.Farrell", "Farrell", "퍼렐"},
    {"toy.Davod", "Davod", "다보드"},
    {"toy.Gili", "Gili", "길리"},
    {"toy.Vudoz", "Vudoz", "부도즈"},
    {"toy.Grace", "Grace", "그레이스"},
    {"toy.Hunter", "Hunter", "헌터"},
    {"toy.James", "James", "제임스"},
    {"toy.Jefferson", "Jefferson", "제퍼슨"},
    {"toy.Jerome", "Jerome", "제롬"},
    {"toy.Justin", "Justin", "져스틴"},
    {"toy.Mattew", "Matthew", "메튜"},
    {"toy.Murphy", "Murphy", "머피"},
    {"toy.Neal", "Neal", "닐"},
    {"toy.Nero", "Nero", "네로"},
    {"toy.Poco", "Poco", "포코"},
    {"toy.Rania", "Rania", "라니아"},
    {"toy.Rex", "Rex", "렉스"},
    {"toy.Rudolph", "Rudolph", "루돌프"},
    {"toy.Rudy", "Rudy", "루디"},
    {"toy.Ryan", "Ryan", "라이언"},
    {"toy.Sabrina", "Sabrina", "사브리나"},
    {"toy.Tailor", "Tailor", "테일러"},
    {"toy.Umberto", "Umberto", "엄베르토"},
    {"toy.Vincent", "Vincent", "빈센트"},
    {"toy.Waldo", "Waldo", "왈도"},
    {"toy.Wallace", "Wallace", "왈라스"},
    {"toy.Walter", "Walter", "월터"},
    {"toy.Yaro", "Yaro", "야로"},
    {"toy.Zaza", "Zaza", "자자"},
    {"toy.Zeki", "Zeki", "제키"},
    // Tickets, their slots and the claw machine.
    {"ticket.gold", "Gold ticket", "골드 티켓"},
    {"ticket.silver", "Silver ticket", "실버 티켓"},
    {"ticket.bronze", "Bronze ticket", "브론즈 티켓"},
    {"ticket.slot.ready", "Open!", "열기!"},
    {"ticket.slot.locked", "Resting", "충전 중"},
    {"ticket.unlock.title", "Open the slot now", "지금 슬롯 열기"},
    {"ticket.unlock.ask", "Pay to open this slot at once?", "골드를 내고 바로 열까요?"},
    {"ticket.unlock.pay", "Pay", "결제"},
    {"ticket.close", "Close", "닫기"},
    {"ticket.none", "You have no ticket of this kind.", "이 종류의 티켓이 없습니다."},
    {"ticket.open.ask", "How many tickets to open?", "몇 장을 열까요?"},
    {"ticket.less", "-", "-"},
    {"ticket.more", "+", "+"},
    {"ticket.open", "Open", "열기"},
    {"ticket.open.max", "maximum 10 ticket available", "최대 10개의 티켓만 뽑기 가능합니다."},
    {"ticket.open.short", "Ticket limited...", "티켓이 부족합니다..."},
    {"ticket.open.empty", "Nothing came out. No ticket was spent.",
     "아무것도 나오지 않았습니다. 티켓은 그대로입니다."},
    {"ticket.open.failed", "The opening did not go through. Try again.", "열지 못했습니다. 다시 시도하세요."},
    {"reward.left", "Left", "남음"},
    {"reward.tap", "Tap to take it", "터치해서 받기"},
    {"reward.piece", "{} castle piece {}", "{} 성 조각 {}"},
    {"race.Human", "Human", "인간"},
    {"race.Elf", "Elf", "엘프"},
    {"race.Undead", "Undead", "언데드"},
    {"race.Goblin", "Goblin", "고블린"},
    // a toy's ability, in the detail popup ("{}" is the figure worked out from its lives or damage)
    {"ability.Adam", "House  Live   <color=#D44D4D>{}</color>",
     "아담의 집  생명력   <color=#D44D4D>{}</color>"},
    {"ability.Baba", "Baba  prison", "바바  감옥  가두기"},
    {"ability.Baxter", "Baxter  pumkin", "벡스터  호박  던지기"},
    {"ability.Bianca", "Bianca  Attack  Buff  <color=#D44D4D>x2</color>",
     "비안카  공격력  버프  <color=#D44D4D>x2</color>"},
    {"ability.Charlie", "Charlie  Counter  Attack", "찰리  반격"},
    {"ability.Dino", "Dino  Attacked  Can  Move", "평화주의자  디노  공격받으면  움직이기  시작"},
    {"ability.Edgar", "Edgar  Attacked  Change  Up", "에드가  공격받으면  상대방팀으로  변장"},
    {"ability.Esteban", "Fire  Damage   <color=#D44D4D>{}</color>",
     "에스테반  불꽃  데미지   <color=#D44D4D>{}</color>"},
    {"ability.Eve", "Move  Nuff   <color=#A66D30>6</color>",
     "이브  상대방  이동  너프   <color=#A66D30>6</color>"},
    {"ability.Farrell", "Half  Live  Double  Damage", "퍼렐  반으로 깍인  생명력  두배  공격력"},
    {"ability.Davod", "Davod  Arrow", "다보드  화살  공격"},
    {"ability.Gili", "Gili  Resurrection", "길리  무덤에서  부활"},
    {"ability.Vudoz", "Vudoz  Normal", "부도즈  평범"},
    {"ability.Grace", "Grace  One  Horizontal  Arrow", "그레이스  가로열의  모든적을  공격"},
    {"ability.Hunter", "One  Dog  Damage   <color=#D44D4D>{}</color>",
     "헌터  강아지  공격력   <color=#D44D4D>{}</color>"},
    {"ability.James", "James  Shield  Defence  Attack  One  Time",
     "한번의  공격을  막아주는  제임스의  방어  마법"},
    {"ability.Jefferson", "Jefferson  Spear  Attack", "제퍼슨  전방의  4명의  적을  한번에  공격"},
    {"ability.Jerome", "Jerome  Resurrection", "제롬  무덤에서  부활"},
    {"ability.Justin", "Justin  Can  Attack  Three  Enemy", "져스틴  한번  공격에  3명의  적에게  데미지"},
    {"ability.Mattew", "Matthew  Shadow  Doppelganger", "메튜  그림자  분신술"},
    {"ability.Murphy", "Murphy  Big  Damage", "머피  강력한  데미지"},
    {"ability.Neal", "Half  Live  Double  Damage  Increase  Attack  Range",
     "닐  절반의  생명력  두배의  공격력  공격  범위  증가"},
    {"ability.Nero", "Enemy  Death  Attack  Once  More", "네로  적을  죽이면  한번더  공격"},
    {"ability.Poco", "Death  Makes  Damage  <color=#D44D4D>x2</color>  Other  Pocos",
     "포코가  죽으면  필드의  다른  포코들의  공격력  <color=#D44D4D>x2</color>"},
    {"ability.Rania", "Attack  Three  Time", "라니아  세번을  연달아  공격"},
    {"ability.Rex", "Heal  Around   <color=#F9FF75>{}</color>  After  3  Turn",
     "주변의  아군을  치유   <color=#F9FF75>{}</color>  3  턴  지난후"},
    {"ability.Rudolph", "Rudolph  Resurrection", "루돌프  무덤에서  부활"},
    {"ability.Rudy", "Rudy  Dashing  Attack  Continues  Until  Dead  End",
     "뛰어넘을수  없을때까지  쉬지않고  공격하는  루디"},
    {"ability.Ryan", "Ryan  Slash  Attack", "전방의  적을  쓸어버리는  라이언"},
    {"ability.Sabrina", "Sabrina  Penetrating  Arrow", "모든것을  뚫어버리는  사브리나의  화살"},
    {"ability.Tailor", "Tailor  Heal   <color=#F9FF75>{}</color>",
     "테일러  치유력   <color=#F9FF75>{}</color>"},
    {"ability.Umberto", "Umberto  Chain  Attack", "엄베르토  번개  연쇄  공격"},
    {"ability.Vincent", "Vincent  Hog  Attack   <color=#D44D4D>{}</color>",
     "빈센트  돼지  공격력   <color=#D44D4D>{}</color>"},
    {"ability.Waldo", "Waldo  Making  Pawn  Enemy  To  His  Side",
     "적팀의  폰을  자신의  편으로  만들어버리는  왈도"},
    {"ability.Wallace", "Half  Live  Double  Damage  Decrease  Move  Range",
     "왈라스  절반의  생명력  두배의  공격력  줄어든  이동  구간"},
    {"ability.Walter", "Attack  Three  Time", "월터  연속  세번의  공격"},
    {"ability.Yaro", "Yaro  Poison  Attack   <color=#2D933D>{}</color>",
     "야로  독성  공격   <color=#2D933D>{}</color>"},
    {"ability.Zaza", "Zaza  Defence  Attack  Once  With  Shield", "자자  나무방패로  막는  단  한번의  공격"},
    {"ability.Zeki", "Zeki", "제키"},
    // the lobby's settings popup
    {"settings.title", "Settings", "설정"},
    {"settings.music", "Music", "배경음"},
    {"settings.effects", "Sound effects", "효과음"},
    {"settings.language", "Language", "언어"},
    {"settings.korean", "한국어", "한국어"},
    {"settings.english", "English", "English"},
    {"settings.ruleBook", "Rule book", "게임 규칙"},
    {"settings.tutorial", "Tutorial", "튜토리얼"},
    {"tutorial.text.0", "Welcome, commander! I will show you around the lobby.",
     "환영합니다, 사령관님! 로비를 안내해 드릴게요."},
    {"tutorial.text.1", "Your toys fight for you in the battles.",
     "장난감들이 전투에서 당신을 위해 싸웁니다."},
    {"tutorial.text.2", "Before a battle, a Zero game decides which toys join.",
     "전투 전에 제로 게임으로 출전할 장난감을 정합니다."},
    {"tutorial.text.3", "First, let us look at your toys.", "먼저 장난감들을 살펴볼까요?"},
    {"tutorial.text.4", "Tap the toy button below.", "아래의 장난감 버튼을 누르세요."},
    {"tutorial.text.5", "This is your roster: every toy you own.", "이곳은 보유한 모든 장난감의 목록입니다."},
    {"tutorial.text.6", "Tap a toy to see its details.", "장난감을 눌러 자세히 보세요."},
    {"tutorial.text.7", "Each toy has its life, damage and ranges.",
     "장난감마다 체력, 공격력, 범위가 있습니다."},
    {"tutorial.text.8", "Tap here to see how it moves.", "여기를 눌러 이동 방법을 보세요."},
    {"tutorial.text.9", "Each kind of toy moves in its own way.",
     "장난감의 종류마다 움직이는 방법이 다릅니다."},
    {"tutorial.text.10", "Tap here to see where it attacks.", "여기를 눌러 공격 범위를 보세요."},
    {"tutorial.text.11", "It attacks the tiles shown here.", "여기에 표시된 칸을 공격합니다."},
    {"tutorial.text.12", "Now build your own deck of eight toys.",
     "이제 여덟 장난감으로 덱을 직접 만들어 보세요."},
    {"tutorial.text.13", "Your deck is ready. Well done!", "덱이 완성되었습니다. 잘했어요!"},
    {"tutorial.text.14", "Pawns go in the first four slots, the others after them.",
     "앞의 네 칸은 폰, 뒤의 칸은 다른 장난감입니다."},
    {"tutorial.text.15", "Next, your castle. Tap the castle button.", "다음은 성입니다. 성 버튼을 누르세요."},
    {"tutorial.text.16", "Tap here to read about your castle.", "여기를 눌러 성의 정보를 보세요."},
    {"tutorial.text.17", "Your castle shoots arrows at the enemy.", "성은 적에게 화살을 쏩니다."},
    {"tutorial.text.18", "Upgrade it to make its shots stronger.", "성을 강화하면 공격이 강해집니다."},
    {"tutorial.text.19", "Each race has its own castle.", "종족마다 고유한 성이 있습니다."},
    {"tutorial.text.20", "Let us get ready for a battle.", "이제 전투를 준비해 볼까요?"},
    {"tutorial.text.21", "Tap the battle button.", "전투 버튼을 누르세요."},
    {"tutorial.text.22", "The arrows change your race.", "화살표로 종족을 바꿀 수 있습니다."},
    {"tutorial.text.23", "Tap Fight when you are ready. Good luck!",
     "준비가 되면 전투를 누르세요. 행운을 빕니다!"},
    {"settings.changePassword", "Change password", "비밀번호 변경"},
    {"settings.logOut", "Log out", "로그아웃"},
    {"settings.logOut.failed", "Could not log out. Please try again.",
     "로그아웃하지 못했습니다. 다시 시도해 주세요."},
    {"settings.password.title", "Change password", "비밀번호 변경"},
    {"settings.password.old", "Current password", "현재 비밀번호"},
    {"settings.password.new", "New password (8 or more)", "새 비밀번호 (8자 이상)"},
    {"settings.password.change", "Change", "변경하기"},
    {"settings.password.sending", "Changing ...", "변경 중...."},
    {"settings.password.changed", "Your password was changed.", "비밀번호가 변경되었습니다."},
    {"settings.password.wrong", "The current password is wrong.", "현재 비밀번호가 틀렸습니다."},
    {"settings.password.short", "The new password needs 8 characters or more.",
     "새 비밀번호는 8자 이상이어야 합니다."},
    {"settings.password.failed", "It could not be changed. Please try again.",
     "변경하지 못했습니다. 다시 시도해 주세요."},
    {"settings.back", "Back", "뒤로"},
    // the grade ladder
    {"grade.title", "Grades", "등급"},
    {"grade.column.thumbsUp", "From", "시작 점수"},
    {"grade.column.reward", "Ticket rewards", "티켓 보상"},
    {"grade.column.timeChips", "Chips", "타임칩"},
    {"grade.new", "New grade!", "새 등급!"},
    // the review prompt
    {"review.title", "Enjoying the game?", "게임이 재미있나요?"},
    {"review.ask", "Rate it on the store for a reward.", "스토어에서 평가하고 보상을 받으세요."},
    {"review.rate", "Rate it", "평가하기"},
    {"review.notNow", "Not now", "다음에"},
    {"review.thanks", "Thank you for feedback", "의견 감사드립니다."},
    // the "Loading" scene; its status lines keep the wording players know
    {"loading.title", "Toy Tactics", "토이 택틱스"},
    {"loading.status.receivingUser", "Receiving User Information.", "유저 정보를 받아오고 있습니다."},
    {"loading.status.analyzingUser", "Analyzing User Information.", "유저 정보를 분석하고 있습니다."},
    {"loading.status.receivingShop", "Receiving Shop Information.", "상점 정보를 받아오고 있습니다."},
    {"loading.status.receivingPuzzle", "Receiving Puzzle Information.", "퍼즐 정보를 받아오고 있습니다."},
    {"loading.status.receivingToy", "Receiving Toy Information.", "장난감 정보를 받아오고 있습니다."},
    {"loading.status.toLobby", "Moving To The Lobby.", "로비로 이동 중입니다."},
    {"loading.maintenance", "The server is under maintenance. Please come back a little later.",
     "서버 점검 중입니다. 잠시 후 다시 접속해 주세요."},
    {"loading.update", "A new version is out.", "새 버전이 나왔습니다."},
    {"loading.update.go", "Update", "업데이트"},
    {"loading.update.nope", "Not Now", "다음에"},
    // the account screen
    {"account.title", "Account", "계정"},
    {"account.servicesSignUp", "Sign Up With Game Services", "게임 서비스로 가입"},
    {"account.servicesLogIn", "Log In With Game Services", "게임 서비스로 로그인"},
    {"account.nickname.title", "Choose A Nickname", "닉네임을 정해 주세요"},
    {"account.nickname.placeholder", "Nickname (up to 10)", "닉네임 (10자까지)"},
    {"account.nickname.saving", "Saving nickname ....", "닉네임 저장중...."},
    {"account.email.title", "Enter Your E-mail", "이메일을 입력해 주세요"},
    {"account.email.placeholder", "E-mail address", "이메일 주소"},
    {"account.email.saving", "Saving Email ....", "이메일 저장중...."},
    {"account.email.saved", "Saving Success Email", "이메일 저장성공"},
    {"account.email.failed", "Saving Failed Email ....", "이메일 저장실패...."},
    {"account.customSignUp", "Sign Up With ID", "아이디로 가입"},
    {"account.customLogIn", "Log In With ID", "아이디로 로그인"},
    {"account.id.placeholder", "ID", "아이디"},
    {"account.password.placeholder", "Password (8 or more)", "비밀번호 (8자 이상)"},
    {"account.password.short", "The password needs 8 characters or more.",
     "비밀번호는 8자 이상이어야 합니다."},
    {"account.signing", "Checking ....", "확인중...."},
    {"account.empty", "It's empty", "비어 있습니다"},
    {"account.back", "Back", "뒤로"},
    {"account.forgotId", "Forgot ID", "아이디 찾기"},
    {"account.forgotPassword", "Forgot Password", "비밀번호 찾기"},
    {"account.findId.title", "Find Your ID", "아이디 찾기"},
    {"account.findId.sent", "If an account uses this address, its ID is on the way there.",
     "이 주소로 가입한 계정이 있으면 아이디를 보냈습니다."},
    {"account.findPassword.title", "Reset Your Password", "비밀번호 재설정"},
    {"account.resetCode.title", "Enter The Code From The Mail", "메일로 받은 코드를 입력하세요"},
    {"account.resetCode.sent", "If the ID and address match an account, a code is on the way.",
     "아이디와 주소가 맞는 계정이 있으면 코드를 보냈습니다."},
    {"account.resetCode.placeholder", "Code", "코드"},
    {"account.newPassword.placeholder", "New password (8 or more)", "새 비밀번호 (8자 이상)"},
    {"account.resetCode.wrong", "That code is wrong or has expired.", "코드가 틀렸거나 만료되었습니다."},
    {"account.passwordChanged", "Password changed. Log in with it.",
     "비밀번호를 바꿨습니다. 로그인해 주세요."},
    // warning boards of the start-up
    {"warning.retry", "Retry", "다시 시도"},
    {"warning.anotherDivice", "Your account was signed in on another device.",
     "다른 기기에서 로그인되었습니다."},
    {"warning.blockedUser", "This account is blocked.", "이용이 제한된 계정입니다."},
    {"warning.alreadyExists", "That one is already taken.", "이미 사용 중입니다."},
    {"warning.nicknameTooLong", "A nickname has at most 10 characters.", "닉네임은 10자까지 쓸 수 있습니다."},
    {"warning.nicknameSpaceWorning", "A nickname cannot be blank.", "닉네임은 비워 둘 수 없습니다."},
    {"warning.InvalidEmail", "That is not a valid e-mail address.", "이메일 주소가 올바르지 않습니다."},
    {"warning.unsignedId", "No account is signed up with it.", "가입된 계정이 없습니다."},
    {"warning.invalidIdOrPassward", "Wrong ID or password.", "아이디 또는 비밀번호가 틀렸습니다."},
    {"warning.Limited5Times", "Too many tries. Please wait a little.", "잠시 후 다시 시도해 주세요."},
    {"warning.signInFailed", "Signing in failed. Please try again.",
     "로그인하지 못했습니다. 다시 시도해 주세요."},
    {"warning.requestFailed", "The request could not be sent. Please try again.",
     "요청을 보내지 못했습니다. 다시 시도해 주세요."},
    {"warning.readFailed", "Your player data could not be received.", "유저 정보를 받지 못했습니다."},
    {"warning.copyFailed", "Your player data could not be read. Nothing saved was changed.",
     "유저 정보를 읽을 수 없습니다. 저장된 정보는 그대로입니다."},
    {"warning.chartFailed", "The game data could not be received.", "게임 정보를 받지 못했습니다."},
    {"warning.InternetCheck", "Please check your internet connection.", "인터넷 연결을 확인해 주세요."},
    // the stand-in lobby
    {"lobby.title", "Lobby", "로비"},
    {"lobby.battle", "Battle The Computer", "컴퓨터와 대전"},
    // the shop: offers, bundles, tickets, store packs, coupons
    {"shop.title", "Shop", "상점"},
    {"shop.offers", "Today's offers", "오늘의 상품"},
    {"shop.nextChange", "New offers in {}", "{} 후 새 상품"},
    {"shop.buy", "Buy", "구매"},
    {"shop.soldOut", "Sold out", "품절"},
    {"shop.lackOfMoney", "Not enough money.", "돈이 부족합니다."},
    {"shop.lackOfTimeChip", "Not enough time chips.", "타임칩이 부족합니다."},
    {"shop.failed", "The purchase failed. Nothing was spent.", "구매에 실패했습니다. 차감되지 않았습니다."},
    {"shop.offerChanged", "This offer has changed.", "상품이 바뀌었습니다."},
    {"shop.notOffered", "Purchases are not offered here.", "이 기기에서는 구매할 수 없습니다."},
    {"coupon.title", "Coupon", "쿠폰"},
    {"coupon.hint", "Please write the coupon number.", "쿠폰번호를 적어주세요."},
    {"coupon.empty", "Please write the coupon number.", "쿠폰 번호를 적어주세요."},
    {"coupon.invalid", "Invalid coupon number.", "올바르지 않은 쿠폰번호입니다."},
    {"coupon.expired", "This coupon has expired.", "기간이 만료된 쿠폰입니다."},
    {"coupon.used", "This coupon has already been used.", "이미 사용한 쿠폰 번호입니다."},
    {"coupon.unstable", "The server is unstable.", "서버가 불안정합니다."},
    {"coupon.granted", "Coupon redeemed.", "쿠폰이 사용되었습니다."},
};

} // namespace

// Gives a read-only view of the whole table, in the order the rows are written. The table has
// static storage, so the view can be kept for the whole run without copying. A walk over it also
// meets a second row with the same key, which caption() cannot reach because it stops at the first
// match.
std::span<const CaptionEntry> allCaptions() {
    // The span takes its length from the array's type, so adding or removing a row needs no count
    // changed here.
    return kCaptions;
}

// Tells whether a key has a row at all. caption() answers a missing key with an empty view and
// reports nothing, so code that has to tell a mistyped key from wording that is merely empty asks
// here first, as CaptionLabel::refresh() does.
bool hasCaption(std::string_view key) {
    // Keys are compared whole and with case: "race.HUMAN" and "race.Human" are two separate rows,
    // while "race.human" matches neither. The scan runs from the top and ends at the first match,
    // so a missing key costs a walk over the full table.
    return std::any_of(std::begin(kCaptions), std::end(kCaptions),
                       [&](const CaptionEntry& e) { return e.key == key; });
}

// Finds the wording for a key in the language given, without needing a world. The result points
// into the constant table, so it stays valid after the call and owns nothing. The choice is
// two-way: whatever is not Korean reads the English column. A further language would need a column
// in the rows and a new case here, in both name conversions and in languageForLocale().
std::string_view caption(std::string_view key, Language language) {
    // Rows are tried in table order and the first match returns at once. If a key were entered
    // twice, the upper row would win and an edit to the lower one would have no effect on screen.
    for (const CaptionEntry& e : kCaptions)
        if (e.key == key) return language == Language::Korean ? e.korean : e.english;
    // A missing key gives an empty view, not the key itself and not an error. formatCaption()
    // accepts that as an empty pattern, so the gap travels through to an empty string on screen.
    return {};
}

// Reads back the name that setLanguage() stores. It must accept exactly what languageName()
// writes; if one spelling changes without the other, a stored Korean choice comes back as English.
Language languageFromName(std::string_view name) {
    // The match is exact, so "korean", "한국어" and an empty name all give English. An unknown name
    // is therefore never an error, just the default language.
    return name == "Korean" ? Language::Korean : Language::English;
}

// The inverse of languageFromName(): these are fixed identifiers for storage, not wording for the
// player. The names shown in the settings popup are ordinary captions, "settings.korean" and
// "settings.english", and can be reworded freely, while these two cannot without affecting names
// already stored.
std::string_view languageName(Language language) {
    // Both results are string literals, so the view outlives the call; setLanguage() still makes
    // its own string from it because the holder owns its text.
    return language == Language::Korean ? "Korean" : "English";
}

// Picks a language from a locale name. It neither reads nor changes the language held in a world,
// so the caller has to pass the result to setLanguage() for it to take effect.
Language languageForLocale(std::string_view locale) {
    // Just the first two characters count, in lower case. "ko", "ko-KR" and "ko_KR" give Korean;
    // "en-US", "KO", "k" and an empty name give English.
    return locale.size() >= 2 && locale.substr(0, 2) == "ko" ? Language::Korean : Language::English;
}

// Gives the language in force for a world. The holder is looked up and its name converted on each
// call, with nothing cached here, so a change made by setLanguage() or directly on the holder is
// seen by the next lookup.
Language languageOf(eng::World& world) {
    const Languge* holder = findLanguge(world);
    // A world without a holder is a normal state, for instance before the first setLanguage()
    // call. Captions then come out in English, and asking does not create a holder.
    return holder ? languageFromName(holder->language) : Language::English;
}

// Stores the language for a world, creating the holder on first use and reusing it afterwards, so
// repeated calls do not pile up objects. Nothing on screen changes here: labels keep their old
// wording until refreshCaptions() runs, and strings already made by captionFor() or
// formatCaptionFor() have to be asked for again by their users.
Languge& setLanguage(eng::World& world, Language language) {
    Languge* holder = findLanguge(world);
    // The search comes first so that a second call changes the existing holder. Creating one
    // without looking would leave two in the world, and the language read back would then depend
    // on which of them findLanguge() returns.
    if (!holder) {
        eng::Object& o = world.createObject(kLangugeObject);
        // The pointer is taken here and used again after the next component is added, so this
        // relies on a component keeping its address when its object gains another.
        holder = &o.addComponent<Languge>();
        // Added together with the holder, on creation only. A holder that was already in the world
        // is used as it is, and does not gain this component here.
        o.addComponent<DontDestory>();
    }
    // Runs for a new holder and a found one alike. The value is written through languageName(),
    // which keeps it readable for languageFromName(): Korean is stored as "Korean", and
    // languageOf() turns that back into Language::Korean.
    holder->language = std::string(languageName(language));
    // The caller gets the world's own holder, not a copy, so a change made through this reference
    // changes the language of later lookups.
    return *holder;
}

// The caption in the world's current language, as a string the caller owns. It is a snapshot: a
// later change of language does not reach it. Text that should follow the language belongs in a
// label set up with captionKey() or captionLabel().
std::string captionFor(eng::World& world, std::string_view key) {
    // A missing key gives an empty string with no log entry; the error report is made in
    // CaptionLabel::refresh(), not in the lookup.
    return std::string(caption(key, languageOf(world)));
}

// Fills the "{}" marks of a pattern from left to right. "Rating {} → {}" with "1200" and "1215"
// gives "Rating 1200 → 1215". Marks have no numbers, so the English and Korean texts of a row must
// want their values in the same order: "castle.unlockAsk" takes the castle's name first and the
// price second in both. A translation that needs another order has to be worded around this.
std::string formatCaption(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    // One position runs through the values for the whole pattern, so each value is used at most
    // once. To show a value twice, the caller has to pass it twice.
    auto next = values.begin();
    // Works byte by byte, which suits UTF-8 text such as the Korean column: the bytes of a
    // multi-byte character are all above the ASCII range, so none can be mistaken for a brace, and
    // they are copied through in order.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A mark is an opening brace directly followed by a closing one. The length test comes
        // before the look at the next character, so a pattern ending in "{" does not read past its
        // end. A lone brace, or something like "{0}", is copied as ordinary text.
        if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            // When the values run out, the remaining marks vanish: "{} / {}" with just "3" gives
            // "3 / ". Values left over at the end are ignored. An inserted value goes straight to
            // the output and is not scanned again, so a nickname that contains "{}" appears as
            // typed and does not use up the next value.
            if (next != values.end()) out += *next++;
            // Steps over the closing brace, and the loop's own step then passes the opening one.
            // With "x{}" and "12", the mark is found at index 1, i becomes 2 here and 3 in the
            // loop header, which ends it with "x12". Without this step the closing brace would be
            // copied as well, giving "x12}".
            ++i;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

// Looks the pattern up in the world's language and fills it in one call. The views in the list are
// read during the call and copied into the result, so temporary strings made in the call
// expression are fine as values.
std::string formatCaptionFor(eng::World& world, std::string_view key,
                             std::initializer_list<std::string_view> values) {
    // A missing key yields an empty pattern, so the result is empty and the values are dropped
    // with it. No error is logged on this path; hasCaption() can be asked beforehand where that
    // matters.
    return formatCaption(caption(key, languageOf(world)), values);
}

// Writes the caption for the stored key onto the label's own object. It reads both key and
// language again each time, which is what lets one call serve for first display and for a language
// change. Anything other code wrote into the same text in the meantime is overwritten.
void CaptionLabel::refresh() {
    if (key.empty()) return; // not given its caption yet
    // A key the table lacks shows nothing; the error makes the gap visible in tests and logs.
    if (!hasCaption(key)) world().log().error("no caption \"" + key + "\" for " + object().name());
    // Runs for a missing key too, where it gives an empty string. The old wording is then cleared,
    // so a label switched to a bad key does not go on showing its previous caption. The error is
    // logged again at each refresh for as long as the key stays wrong.
    const std::string shown = captionFor(world(), key);
    // Text is tried before the input field, so an object that has both gets the caption in its
    // Text and its placeholder stays as it was. An object with neither is left alone without a
    // message; the key is kept, and a refresh after such a component is added will fill it.
    if (auto* t = object().getComponent<eng::Text>()) {
        t->text = shown;
        // Set at every refresh, so rich text switched on elsewhere for a keyed label is switched
        // off again the next time captions are refreshed.
        t->richText = false; // our own wording, shown as it stands
    } else if (auto* f = object().getComponent<eng::InputField>()) {
        // Just the placeholder is written. The field's other contents are not touched here, so
        // this method does not replace what a player has entered with a caption.
        f->placeholder = shown;
    }
}

// Rewrites the labels found in the world in its current language. Call it after setLanguage(); in
// the other order the labels would be filled with the old language again. It reaches only wording
// that has a CaptionLabel: text built with formatCaptionFor() has no key or values stored with it,
// so whoever wrote it must build it anew.
void refreshCaptions(eng::World& world) {
    for (CaptionLabel* label : world.findComponents<CaptionLabel>(true))
        label->refresh();
}

// Makes an object show a caption as text, adding the Text component if it has none, and returns
// that Text so the caller can go on to style it. For an input field use captionKey() directly:
// this function would add a Text to the object, and refresh() would then write there instead of
// into the placeholder.
eng::Text& captionLabel(eng::Object& object, std::string_view key) {
    auto* text = object.getComponent<eng::Text>();
    // The Text has to exist before captionKey() is called, because that refreshes at once. With
    // the two steps swapped, the first refresh would find nothing to write to and the new Text
    // would stay without its caption until the next refresh.
    if (!text) text = &object.addComponent<eng::Text>();
    captionKey(object, key);
    // The pointer was taken before captionKey() may have added a CaptionLabel, so this too depends
    // on components keeping their address when the object gains another.
    return *text;
}

// Ties an object to a caption key and shows the caption straight away. It adds no Text or input
// field, so the object should already have one. Calling it again with another key changes the
// caption, as when one button goes from "battle.mute" to some other wording.
CaptionLabel& captionKey(eng::Object& object, std::string_view key) {
    auto* label = object.getComponent<CaptionLabel>();
    // An existing label is reused, so an object gets one key from this function however often it
    // is called. Two labels on one object would both write to the same text, and the last one
    // refreshed would win.
    if (!label) label = &object.addComponent<CaptionLabel>();
    // The label keeps its own copy, so the caller's key may be a temporary. An empty key is stored
    // as well, but refresh() then returns early: the text on screen stays as it was and no longer
    // follows the language.
    label->key = std::string(key);
    // Must follow the assignment, since refresh() reads the stored key. Done here so that a label
    // made after the start shows its wording without waiting for a refreshCaptions() call.
    label->refresh();
    return *label;
}

} // namespace Vaultmere
