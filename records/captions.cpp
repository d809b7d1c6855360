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

void CaptionLabel::refresh() {
    if (key.empty()) return; // not given its caption yet
    // A key the table lacks shows nothing; the error makes the gap visible in tests and logs.
    if (!hasCaption(key)) world().log().error("no caption \"" + key + "\" for " + object().name());
    const std::string shown = captionFor(world(), key);
    if (auto* t = object().getComponent<eng::Text>()) {
        t->text = shown;
        t->richText = false; // our own wording, shown as it stands
    } else if (auto* f = object().getComponent<eng::InputField>()) {
        f->placeholder = shown;
    }
}

void refreshCaptions(eng::World& world) {
    for (CaptionLabel* label : world.findComponents<CaptionLabel>(true))
        label->refresh();
}

eng::Text& captionLabel(eng::Object& object, std::string_view key) {
    auto* text = object.getComponent<eng::Text>();
    if (!text) text = &object.addComponent<eng::Text>();
    captionKey(object, key);
    return *text;
}

CaptionLabel& captionKey(eng::Object& object, std::string_view key) {
    auto* label = object.getComponent<CaptionLabel>();
    if (!label) label = &object.addComponent<CaptionLabel>();
    label->key = std::string(key);
    label->refresh();
    return *label;
}

} // namespace Vaultmere
