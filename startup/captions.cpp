/*
 * Keeps the Korean and English wording of the loading bar, the account screen and the warnings in
 * one constant table and puts it on labels. A label's refresh takes the language from
 * currentLanguage and hands it with its key to caption, which finds the row through findCaption
 * and picks one of the two columns. Nothing is cached between calls, so a label shows a changed
 * language only once its refresh runs again. Row order matters only if two rows share a key, as
 * the first one is used.
 */
#include "startup/captions.h"

#include "records/languge.h"

namespace startup {

namespace {

// Status texts of the loading bar keep the wording players know; the rest is ours.
constexpr CaptionEntry kCaptions[] = {
    {"loading.title", "토이 택틱스", "Toy Tactics"},
    {"loading.status.receivingUser", "유저 정보를 받아오고 있습니다.", "Receiving User Information."},
    {"loading.status.analyzingUser", "유저 정보를 분석하고 있습니다.", "Analyzing User Information."},
    {"loading.status.receivingShop", "상점 정보를 받아오고 있습니다.", "Receiving Shop Information."},
    {"loading.status.receivingPuzzle", "퍼즐 정보를 받아오고 있습니다.", "Receiving Puzzle Information."},
    {"loading.status.receivingToy", "장난감 정보를 받아오고 있습니다.", "Receiving Toy Information."},
    {"loading.status.toLobby", "로비로 이동 중입니다.", "Moving To The Lobby."},
    {"loading.maintenance", "서버 점검 중입니다. 잠시 후 다시 접속해 주세요.",
     "The server is under maintenance. Please come back a little later."},
    {"loading.update", "새 버전이 나왔습니다.", "A new version is out."},
    {"loading.update.go", "업데이트", "Update"},
    {"loading.update.nope", "다음에", "Not Now"},

    {"account.title", "계정", "Account"},
    {"account.servicesSignUp", "게임 서비스로 가입", "Sign Up With Game Services"},
    {"account.servicesLogIn", "게임 서비스로 로그인", "Log In With Game Services"},
    {"account.nickname.title", "닉네임을 정해 주세요", "Choose A Nickname"},
    {"account.nickname.placeholder", "닉네임 (10자까지)", "Nickname (up to 10)"},
    {"account.nickname.saving", "닉네임 저장중....", "Saving nickname ...."},
    {"account.email.title", "이메일을 입력해 주세요", "Enter Your E-mail"},
    {"account.email.placeholder", "이메일 주소", "E-mail address"},
    {"account.email.saving", "이메일 저장중....", "Saving Email ...."},
    {"account.email.saved", "이메일 저장성공", "Saving Success Email"},
    {"account.email.failed", "이메일 저장실패....", "Saving Failed Email ...."},
    {"account.customSignUp", "아이디로 가입", "Sign Up With ID"},
    {"account.customLogIn", "아이디로 로그인", "Log In With ID"},
    {"account.id.placeholder", "아이디", "ID"},
    {"account.password.placeholder", "비밀번호 (8자 이상)", "Password (8 or more)"},
    {"account.password.short", "비밀번호는 8자 이상이어야 합니다.",
     "The password needs 8 characters or more."},
    {"account.signing", "확인중....", "Checking ...."},
    {"account.ok", "확인", "OK"},
    {"account.empty", "비어 있습니다", "It's empty"},

    {"warning.close", "닫기", "Close"},
    {"warning.retry", "다시 시도", "Retry"},
    {"warning.anotherDivice", "다른 기기에서 로그인되었습니다.",
     "Your account was signed in on another device."},
    {"warning.blockedUser", "이용이 제한된 계정입니다.", "This account is blocked."},
    {"warning.alreadyExists", "이미 사용 중입니다.", "That one is already taken."},
    {"warning.nicknameTooLong", "닉네임은 10자까지 쓸 수 있습니다.", "A nickname has at most 10 characters."},
    {"warning.nicknameSpaceWorning", "닉네임은 비워 둘 수 없습니다.", "A nickname cannot be blank."},
    {"warning.InvalidEmail", "이메일 주소가 올바르지 않습니다.", "That is not a valid e-mail address."},
    {"warning.unsignedId", "가입된 계정이 없습니다.", "No account is signed up with it."},
    {"warning.invalidIdOrPassward", "아이디 또는 비밀번호가 틀렸습니다.", "Wrong ID or password."},
    {"warning.Limited5Times", "잠시 후 다시 시도해 주세요.", "Too many tries. Please wait a little."},
    {"warning.signInFailed", "로그인하지 못했습니다. 다시 시도해 주세요.",
     "Signing in failed. Please try again."},
    {"warning.readFailed", "유저 정보를 받지 못했습니다.", "Your player data could not be received."},
    {"warning.copyFailed", "유저 정보를 읽을 수 없습니다. 저장된 정보는 그대로입니다.",
     "Your player data could not be read. Nothing saved was changed."},
    {"warning.chartFailed", "게임 정보를 받지 못했습니다.", "The game data could not be received."},
    {"warning.InternetCheck", "인터넷 연결을 확인해 주세요.", "Please check your internet connection."},

};

} // namespace

// Walks the table from the top and compares whole keys, case included. The pointer leads into the
// constant table, so callers may keep it and must not free it.
const CaptionEntry* findCaption(std::string_view key) {
    // By reference, so that the address returned is the table's row; a copy would be gone once the
    // loop ended.
    for (const CaptionEntry& c : kCaptions)
        if (c.key == key) return &c;
    return nullptr;
}

// Only the exact word "Korean" selects the Korean column; any other value, even "korean" or an
// empty one, gets English. So "account.ok" gives "확인" for "Korean" and "OK" for the rest.
std::string caption(std::string_view key, std::string_view language) {
    const CaptionEntry* c = findCaption(key);
    // An unknown key stays visible instead of leaving a blank: "account.okay" has no row and comes
    // back as "?account.okay".
    if (!c) return "?" + std::string(key);
    return std::string(language == "Korean" ? c->korean : c->english);
}

// Narrows the stored setting to the two languages the table has. With no language component in the
// World, or any other value in it, the answer is English.
std::string currentLanguage(eng::World& world) {
    if (auto* l = Vaultmere::findLanguge(world); l && l->language == "Korean") return "Korean";
    return "English";
}

// A Text on the object takes precedence over an InputField; with neither, nothing changes.
void CaptionLabel::refresh() {
    const std::string text = caption(key, currentLanguage(world()));
    if (auto* t = object().getComponent<eng::Text>()) {
        t->text = text;
        t->richText = false; // shown as it stands, never read as markup
    } else if (auto* f = object().getComponent<eng::InputField>()) {
        // Only the hint is replaced here; the field's own content is not assigned.
        f->placeholder = text;
    }
}

} // namespace startup
