/*
 * Runs registry scripts. Lexer splits the text into words and quoted texts and substitutes %NAME%
 * from the replacements added through AddReplacement, so these must be added before the script
 * runs. Parser turns the tokens into root keys holding nested keys and typed values, and
 * registerKey or unregisterKey walks that tree against the registry. Any syntax error, unknown
 * replacement or bad value throws ParseError, reported as DISP_E_EXCEPTION before the registry is
 * touched; a registry error stops the walk, leaving earlier keys changed. Resource scripts are
 * read as UTF-8 from a module resource and converted first.
 */
#include <statreg.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// ASCII lower-casing used both for word matching and replacement names, so %Module% and %MODULE%
// find the same entry.
std::u16string folded(const std::u16string& text) {
  std::u16string out = text;
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  }
  return out;
}

struct Token {
  std::u16string text;
  bool quoted = false;
  /// True for the unquoted word, ignoring case.
  bool is(const char16_t* word) const { return !quoted && folded(text) == folded(word); }
};

struct ScriptValue {
  std::u16string name;  // empty: the key's default value
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// On registration ForceRemove deletes the key's tree before recreating it and Delete only deletes
// it; on unregistration Delete is skipped, ForceRemove deletes the tree and NoRemove keeps the key
// and its values.
enum class KeyFlag { None, NoRemove, ForceRemove, Delete };

struct ScriptKey {
  KeyFlag flag = KeyFlag::None;
  std::u16string name;
  bool hasDefault = false;
  std::vector<ScriptValue> values;  // the default value first when there is one
  std::vector<std::unique_ptr<ScriptKey>> subkeys;
};

struct ScriptRoot {
  HKEY root = nullptr;
  std::vector<std::unique_ptr<ScriptKey>> keys;
};

// Thrown anywhere in lexing or parsing and caught only in CRegObject::run.
class ParseError {};

/// Splits a script into words and quoted texts ('' inside quotes is one quote), replacing %NAME% in both.
class Lexer {
 public:
  // Holds references to both arguments, so it must not outlive them; in run the script string is a
  // temporary that lasts until tokens() returns.
  Lexer(const std::u16string& script, const std::map<std::u16string, std::u16string>& replacements)
      : script_(script), replacements_(replacements) {}

  std::vector<Token> tokens() {
    std::vector<Token> out;
    for (;;) {
      while (at_ < script_.size() && isBlank(script_[at_])) ++at_;
      if (at_ >= script_.size()) return out;
      Token token;
      // A quote starts a quoted token only at the token's start; a quote inside a word stays part
      // of the word.
      if (script_[at_] == u'\'') {
        token.quoted = true;
        token.text = replaced(quoted());
      } else {
        const std::size_t start = at_;
        while (at_ < script_.size() && !isBlank(script_[at_])) ++at_;
        token.text = replaced(script_.substr(start, at_ - start));
      }
      out.push_back(std::move(token));
    }
  }

 private:
  static bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

  std::u16string quoted() {
    std::u16string text;
    // Example: 'it''s' yields it's; a quote that is never closed throws.
    for (++at_;; ++at_) {
      if (at_ >= script_.size()) throw ParseError();
      if (script_[at_] == u'\'') {
        if (at_ + 1 < script_.size() && script_[at_ + 1] == u'\'') {
          text += u'\'';
          ++at_;
          continue;
        }
        ++at_;
        return text;
      }
      text += script_[at_];
    }
  }

  std::u16string replaced(const std::u16string& text) const {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != u'%') {
        out += text[i];
        continue;
      }
      // Example: with MODULE mapped to x.dll, 'path=%module%' becomes path=x.dll; %% gives one
      // percent sign; a lone % or an unknown name throws.
      const std::size_t end = text.find(u'%', i + 1);
      if (end == std::u16string::npos) throw ParseError();
      if (end == i + 1) {
        out += u'%';
      } else {
        auto found = replacements_.find(folded(text.substr(i + 1, end - i - 1)));
        if (found == replacements_.end()) throw ParseError();
        out += found->second;
      }
      // Scanning resumes after the closing percent, so replacement text is never scanned again.
      i = end;
    }
    return out;
  }

  const std::u16string& script_;
  const std::map<std::u16string, std::u16string>& replacements_;
  std::size_t at_ = 0;
};

/// Builds the tree of roots, keys and values from the tokens.
class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  // Each root is a root-key word followed by braces holding keys.
  std::vector<ScriptRoot> script() {
    std::vector<ScriptRoot> roots;
    while (at_ < tokens_.size()) {
      ScriptRoot root;
      root.root = rootKey(next());
      expect(u"{");
      while (!peek().is(u"}")) root.keys.push_back(key());
      ++at_;
      roots.push_back(std::move(root));
    }
    return roots;
  }

 private:
  static HKEY rootKey(const Token& token) {
    if (token.is(u"HKCR") || token.is(u"HKEY_CLASSES_ROOT")) return HKEY_CLASSES_ROOT;
    if (token.is(u"HKLM") || token.is(u"HKEY_LOCAL_MACHINE")) return HKEY_LOCAL_MACHINE;
    if (token.is(u"HKCU") || token.is(u"HKEY_CURRENT_USER")) return HKEY_CURRENT_USER;
    if (token.is(u"HKU") || token.is(u"HKEY_USERS")) return HKEY_USERS;
    throw ParseError();
  }

  std::unique_ptr<ScriptKey> key() {
    auto key = std::make_unique<ScriptKey>();
    const Token* token = &next();
    // A key actually named NoRemove, ForceRemove or Delete must be quoted, since is() never
    // matches quoted tokens.
    if (token->is(u"NoRemove")) key->flag = KeyFlag::NoRemove;
    if (token->is(u"ForceRemove")) key->flag = KeyFlag::ForceRemove;
    if (token->is(u"Delete")) key->flag = KeyFlag::Delete;
    if (key->flag != KeyFlag::None) token = &next();
    // Rejects a structural token where a name belongs, such as a flag followed directly by a
    // brace.
    if (token->is(u"{") || token->is(u"}") || token->is(u"=")) throw ParseError();
    key->name = token->text;
    // 'Name = type value' sets the key's default value, stored under the empty value name.
    if (at_ < tokens_.size() && peek().is(u"=")) {
      ++at_;
      key->values.push_back(value(std::u16string()));
      key->hasDefault = true;
    }
    if (at_ < tokens_.size() && peek().is(u"{")) {
      ++at_;
      while (!peek().is(u"}")) {
        // Inside braces 'val Name = type value' adds a named value; any other token starts a
        // subkey.
        if (peek().is(u"val")) {
          ++at_;
          std::u16string name = next().text;
          expect(u"=");
          key->values.push_back(value(name));
        } else {
          key->subkeys.push_back(this->key());
        }
      }
      ++at_;
    }
    return key;
  }

  /// A typed value: s 'text', d 'number' (decimal or 0x hexadecimal), b 'hex bytes'.
  ScriptValue value(std::u16string name) {
    ScriptValue out;
    out.name = std::move(name);
    const Token& type = next();
    const std::u16string& text = next().text;
    if (type.is(u"s")) {
      out.type = REG_SZ;
      const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
      // REG_SZ data is the UTF-16 text with its terminating zero: 'ab' gives 6 bytes.
      out.data.assign(bytes, bytes + (text.size() + 1) * sizeof(char16_t));
    } else if (type.is(u"d")) {
      out.type = REG_DWORD;
      const DWORD number = parseNumber(text);
      const auto* bytes = reinterpret_cast<const BYTE*>(&number);
      out.data.assign(bytes, bytes + sizeof number);
    } else if (type.is(u"b")) {
      out.type = REG_BINARY;
      // Example: '0aff' gives bytes 0x0A and 0xFF; an odd length such as 'abc' throws, and an
      // empty text gives no bytes.
      if (text.size() % 2) throw ParseError();
      for (std::size_t i = 0; i < text.size(); i += 2) out.data.push_back(BYTE(hexDigit(text[i]) * 16 + hexDigit(text[i + 1])));
    } else {
      throw ParseError();
    }
    return out;
  }

  static int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    throw ParseError();
  }

  static DWORD parseNumber(const std::u16string& text) {
    if (text.empty()) throw ParseError();
    // '0x1F' gives 31; '0x' alone has no digits after the prefix, is read as decimal and throws on
    // the 'x'.
    const bool hex = text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X');
    unsigned long long number = 0;
    for (std::size_t i = hex ? 2 : 0; i < text.size(); ++i) {
      const int digit = hexDigit(text[i]);
      if (!hex && digit > 9) throw ParseError();
      number = number * (hex ? 16 : 10) + unsigned(digit);
      // Checked after each digit, so the accumulator never wraps: '4294967296' throws.
      if (number > 0xFFFFFFFFull) throw ParseError();
    }
    return DWORD(number);
  }

  const Token& peek() const {
    if (at_ >= tokens_.size()) throw ParseError();
    return tokens_[at_];
  }
  const Token& next() {
    const Token& token = peek();
    ++at_;
    return token;
  }
  void expect(const char16_t* word) {
    if (!next().is(word)) throw ParseError();
  }

  std::vector<Token> tokens_;
  std::size_t at_ = 0;
};

HRESULT fromRegistry(LONG error) { return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error); }

/// Closes a key handle when it goes out of scope.
struct KeyHandle {
  HKEY key = nullptr;
  ~KeyHandle() {
    if (key) RegCloseKey(key);
  }
};

HRESULT registerKey(HKEY parent, const ScriptKey& key) {
  if (key.flag == KeyFlag::Delete || key.flag == KeyFlag::ForceRemove) {
    // An empty name is the parent itself and is not deleted; a tree that does not exist is not an
    // error.
    const LONG error = key.name.empty() ? ERROR_SUCCESS : RegDeleteTreeW(parent, key.name.c_str());
    if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) return fromRegistry(error);
    if (key.flag == KeyFlag::Delete) return S_OK;
  }
  KeyHandle opened;
  // Creates or opens the key, then writes values before subkeys in script order; the first failure
  // stops the rest.
  LONG error = RegCreateKeyExW(parent, key.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                               nullptr, &opened.key, nullptr);
  if (error != ERROR_SUCCESS) return fromRegistry(error);
  for (const ScriptValue& value : key.values) {
    error = RegSetValueExW(opened.key, value.name.c_str(), 0, value.type, value.data.data(), DWORD(value.data.size()));
    if (error != ERROR_SUCCESS) return fromRegistry(error);
  }
  for (const auto& subkey : key.subkeys) {
    const HRESULT hr = registerKey(opened.key, *subkey);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// Reads only index 0 with a two-character buffer: a longer name returns ERROR_MORE_DATA, which
// still counts as having subkeys.
bool hasSubkeys(HKEY key) {
  WCHAR name[2];
  DWORD length = 2;
  return RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_NO_MORE_ITEMS;
}

HRESULT unregisterKey(HKEY parent, const ScriptKey& key) {
  if (key.flag == KeyFlag::Delete) return S_OK;
  const bool self = key.name.empty();  // an empty name is the parent key itself, never deleted here
  if (key.flag == KeyFlag::ForceRemove && !self) {
    const LONG error = RegDeleteTreeW(parent, key.name.c_str());
    // Removes the whole tree, including keys the script does not name.
    return error == ERROR_FILE_NOT_FOUND ? S_OK : fromRegistry(error);
  }
  KeyHandle opened;
  LONG error = RegOpenKeyExW(parent, key.name.c_str(), 0, KEY_ALL_ACCESS, &opened.key);
  if (error == ERROR_FILE_NOT_FOUND) return S_OK;
  if (error != ERROR_SUCCESS) return fromRegistry(error);
  // Subkeys go first so this key can afterwards be found empty and deleted.
  for (const auto& subkey : key.subkeys) {
    const HRESULT hr = unregisterKey(opened.key, *subkey);
    if (FAILED(hr)) return hr;
  }
  // NoRemove keeps this key and its values while what lies inside is still unregistered.
  if (key.flag == KeyFlag::NoRemove) return S_OK;
  for (const ScriptValue& value : key.values) {
    error = RegDeleteValueW(opened.key, value.name.c_str());
    if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) return fromRegistry(error);
  }
  if (self || hasSubkeys(opened.key)) return S_OK;  // keys the script does not name stay with their parent
  // Closed first and cleared so the KeyHandle destructor does not close it a second time.
  RegCloseKey(opened.key);
  opened.key = nullptr;
  error = RegDeleteKeyW(parent, key.name.c_str());
  return error == ERROR_FILE_NOT_FOUND ? S_OK : fromRegistry(error);
}

}  // namespace

namespace ATL {

HRESULT CRegObject::AddReplacement(LPCOLESTR key, LPCOLESTR item) {
  if (!key || !item) return E_INVALIDARG;
  // Names are stored lower-cased, so a later call with the same name in any case replaces the
  // earlier text.
  replacements_[folded(key)] = item;
  return S_OK;
}

HRESULT CRegObject::StringRegister(LPCOLESTR script) { return run(script, true); }

HRESULT CRegObject::StringUnregister(LPCOLESTR script) { return run(script, false); }

HRESULT CRegObject::ResourceRegister(HMODULE module, UINT nID, LPCOLESTR szType) {
  return runResource(module, nID, szType, true);
}

HRESULT CRegObject::ResourceUnregister(HMODULE module, UINT nID, LPCOLESTR szType) {
  return runResource(module, nID, szType, false);
}

HRESULT CRegObject::run(LPCOLESTR script, bool reg) {
  if (!script) return E_INVALIDARG;
  std::vector<ScriptRoot> roots;
  try {
    // The whole script is parsed before any registry change, so a syntax error changes nothing.
    roots = Parser(Lexer(script, replacements_).tokens()).script();
  } catch (const ParseError&) {
    return DISP_E_EXCEPTION;
  }
  // Keys run in script order, and the first failure returns with earlier keys left as written.
  for (const ScriptRoot& root : roots) {
    for (const auto& key : root.keys) {
      const HRESULT hr = reg ? registerKey(root.root, *key) : unregisterKey(root.root, *key);
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

HRESULT CRegObject::runResource(HMODULE module, UINT nID, LPCOLESTR szType, bool reg) {
  // MAKEINTRESOURCEW keeps only the low 16 bits of nID, which is what FindResourceW compares.
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(nID), szType);
  if (!found) return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
  const auto* text = static_cast<const char*>(LockResource(LoadResource(module, found)));
  const int size = int(SizeofResource(module, found));
  std::u16string script(std::size_t(size), u'\0');
  // UTF-8 never gives more UTF-16 units than bytes, so size units are enough; a non-empty resource
  // that converts to nothing is reported as untranslatable.
  const int length = size ? MultiByteToWideChar(CP_UTF8, 0, text, size, &script[0], size) : 0;
  if (size && length == 0) return HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION);
  script.resize(std::size_t(length));
  return run(script.c_str(), reg);
}

}  // namespace ATL
