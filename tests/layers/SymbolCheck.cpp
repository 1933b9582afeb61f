// tarn_symbol_check: the rules and the floors read from what the compiler
// made. It reads the symbols our objects use and define (nm -C, demangled),
// never how a line is spelled.
//
//   tarn_symbol_check rules  <table> <manifest> <compile_commands.json> <source dir> [--probes]
//     every symbol row of the table (tests/layers/SymbolRules.txt) against
//     the undefined symbols of every object of the manifest's targets: an
//     object that uses a row's symbol fails unless all its sources are the
//     rule's mechanism. With --probes, the manifest holds the probe objects
//     instead, counted as ours: every symbol row has its probe
//     (probe-symbols/<row>.cpp, or in the folder of the table's "probes
//     <folder>" line), and that probe is refused by the row.
//   tarn_symbol_check floors <floors> <manifest> [<expected refusals>]
//     every undefined symbol of a library on a floor that is defined only by
//     libraries of floors above fails, whatever links were written (the
//     floors lowest first, separated by ","). With a
//     file of expected refusals (lines "<library> <symbol part>"), the check
//     passes when exactly those libraries are refused, each with that symbol.
//
// The manifest (written by tarn_write_symbol_manifest, cmake/Tarn.cmake)
// holds "target <name> <type> <floor or ->" lines, each followed by the
// "object <path>" lines of that target.
// Exit status: 0 when nothing is refused, 1 on a refusal, 2 on bad input.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Stop(const std::string& why) {
  std::cerr << "tarn_symbol_check: " << why << "\n";
  std::exit(2);
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A glob over a whole name: * stands for any run of characters, every other
// character for itself (the parentheses and :: of a demangled name included).
bool GlobMatches(const std::string& pattern, const std::string& name) {
  std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// ---- The table of rules -----------------------------------------------------

struct Row {
  std::string rule, name, reason;
  std::vector<std::string> patterns;
  int line = 0;
};

struct Table {
  std::map<std::string, std::vector<std::string>> mechanism;  // rule -> sources (globs) from the source tree
  std::vector<Row> rows;
  std::set<std::string> lineChecked;  // rules with a line check beside
  std::string probes = "tests/layers/probe-symbols";  // the folder of the rows' probes, from the source tree
};

// "<words> -- <reason>": the text before the reason, and the reason.
std::pair<std::string, std::string> SplitReason(const std::string& line) {
  const auto dash = line.find(" -- ");
  if (dash == std::string::npos) return {line, ""};
  return {Trim(line.substr(0, dash)), Trim(line.substr(dash + 4))};
}

Table ReadTable(const std::string& file) {
  std::ifstream in(file);
  if (!in) Stop("cannot read the table " + file);
  Table table;
  std::set<std::string> names;
  std::string raw;
  for (int number = 1; std::getline(in, raw); ++number) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const std::string where = file + ":" + std::to_string(number) + ": ";
    const auto [head, reason] = SplitReason(line);
    if (reason.empty()) Stop(where + "a row says why after \" -- \"");
    const std::vector<std::string> words = Words(head);
    const std::string kind = words[0];
    if (kind == "mechanism" && words.size() >= 3) {
      auto& files = table.mechanism[words[1]];
      files.insert(files.end(), words.begin() + 2, words.end());
    } else if (kind == "symbol" && words.size() >= 4) {
      // "symbol <rule> <row> <pattern> | <pattern>...": a pattern may hold blanks.
      std::size_t at = 0;
      for (int w = 0; w < 3; ++w) at = head.find_first_not_of(" \t", head.find_first_of(" \t", at));
      Row row{words[1], words[2], reason, {}, number};
      std::stringstream patterns(head.substr(at));
      for (std::string p; std::getline(patterns, p, '|');) {
        if (!Trim(p).empty()) row.patterns.push_back(Trim(p));
      }
      if (!names.insert(row.name).second) Stop(where + "the row " + row.name + " is named twice");
      table.rows.push_back(std::move(row));
    } else if (kind == "probes" && words.size() == 2) {
      table.probes = words[1];
    } else if (kind == "line" && words.size() == 3) {
      table.lineChecked.insert(words[1]);
    } else {
      Stop(where + "not a row: " + line);
    }
  }
  for (const Row& row : table.rows) {
    if (!table.mechanism.count(row.rule)) Stop(file + ": the rule " + row.rule + " has no mechanism line");
  }
  for (const std::string& rule : table.lineChecked) {
    if (!table.mechanism.count(rule)) Stop(file + ": the line check of " + rule + " names no rule of the table");
  }
  return table;
}

// ---- The build: targets, objects, their sources ------------------------------

struct Object {
  std::string path, target;
  std::vector<std::string> sources;  // from the source tree where they stand in it
};

struct Target {
  std::string name, type, floor;
  std::vector<std::string> objects;
};

std::vector<Target> ReadManifest(const std::string& file) {
  std::ifstream in(file);
  if (!in) Stop("cannot read the manifest " + file);
  std::vector<Target> targets;
  for (std::string line; std::getline(in, line);) {
    const auto words = Words(line);
    if (words.empty()) continue;
    if (words[0] == "target" && words.size() == 4) {
      targets.push_back({words[1], words[2], words[3] == "-" ? "" : words[3], {}});
    } else if (words[0] == "object" && words.size() == 2 && !targets.empty()) {
      // Only the objects the target compiles itself: an object of another
      // target given as a source counts for the target that compiled it.
      if (words[1].find("/CMakeFiles/" + targets.back().name + ".dir/") != std::string::npos) {
        targets.back().objects.push_back(words[1]);
      }
    } else {
      Stop(file + ": not a manifest line: " + line);
    }
  }
  if (targets.empty()) Stop(file + " names no target");
  return targets;
}

// A JSON string's value from the text after its opening quote.
std::string JsonString(const std::string& text, std::size_t from) {
  std::string value;
  for (std::size_t i = from; i < text.size() && text[i] != '"'; ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    value += text[i];
  }
  return value;
}

// object path -> the file compiled into it, from compile_commands.json (its
// entries hold "directory", "command" with "-o <object>", and "file").
std::map<std::string, std::string> ReadCompileCommands(const std::string& file) {
  std::ifstream in(file);
  if (!in) Stop("cannot read " + file);
  std::map<std::string, std::string> compiled;
  std::string directory, command, source;
  const auto field = [](const std::string& line, const char* key) -> std::optional<std::string> {
    const std::string quoted = std::string("\"") + key + "\": \"";
    const auto at = line.find(quoted);
    if (at == std::string::npos) return std::nullopt;
    return JsonString(line, at + quoted.size());
  };
  for (std::string line; std::getline(in, line);) {
    if (auto v = field(line, "directory")) directory = *v;
    if (auto v = field(line, "command")) command = *v;
    if (auto v = field(line, "file")) source = *v;
    if (Trim(line).rfind('}', 0) == 0 && !command.empty()) {
      const auto words = Words(command);
      for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] != "-o") continue;
        fs::path object(words[i + 1]);
        if (object.is_relative()) object = fs::path(directory) / object;
        compiled[object.lexically_normal().string()] = source;
      }
      directory.clear();
      command.clear();
      source.clear();
    }
  }
  return compiled;
}

// The sources of one compiled file: a unity batch's #includes, else itself.
std::vector<std::string> SourcesOf(const std::string& compiled, const fs::path& sourceDir) {
  std::vector<std::string> sources;
  const auto fromTree = [&](const fs::path& p) {
    const fs::path relative = p.lexically_normal().lexically_relative(sourceDir);
    return (!relative.empty() && *relative.begin() != "..") ? relative.generic_string() : p.generic_string();
  };
  if (compiled.find("/Unity/unity_") != std::string::npos) {
    std::ifstream in(compiled);
    for (std::string line; std::getline(in, line);) {
      const auto at = line.find("#include \"");
      if (at != std::string::npos) sources.push_back(fromTree(JsonString(line, at + 10)));
    }
    if (sources.empty()) Stop("the unity batch " + compiled + " includes no source");
  } else {
    sources.push_back(fromTree(compiled));
  }
  return sources;
}

std::vector<Object> ObjectsOf(const std::vector<Target>& targets, const std::map<std::string, std::string>& compiled,
                              const fs::path& sourceDir) {
  std::vector<Object> objects;
  for (const Target& t : targets) {
    for (const std::string& path : t.objects) {
      const std::string normal = fs::path(path).lexically_normal().string();
      const auto c = compiled.find(normal);
      if (c == compiled.end()) Stop("no compile command makes " + path);
      objects.push_back({normal, t.name, SourcesOf(c->second, sourceDir)});
    }
  }
  return objects;
}

// ---- nm ------------------------------------------------------------------------

// The symbols of each file, read by nm -C -A over batches of files, in
// parallel: file -> (symbol, type letter).
using Symbols = std::map<std::string, std::vector<std::pair<std::string, char>>>;

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

Symbols ReadSymbols(const std::vector<std::string>& files, const char* which) {
  for (const std::string& f : files) {
    if (!fs::is_regular_file(f)) Stop("the object " + f + " is not built: build every target first");
  }
  const std::size_t jobs = std::max<std::size_t>(1, std::min<std::size_t>(4, files.size() / 16 + 1));
  std::vector<Symbols> parts(jobs);
  std::vector<int> failed(jobs, 0);
  std::vector<std::thread> threads;
  for (std::size_t j = 0; j < jobs; ++j) {
    threads.emplace_back([&, j] {
      std::string command = std::string("nm -C -A ") + which;
      for (std::size_t i = j; i < files.size(); i += jobs) command += " " + Quoted(files[i]);
      FILE* pipe = popen((command + " 2>&1").c_str(), "r");
      if (pipe == nullptr) {
        failed[j] = 1;
        return;
      }
      std::string line;
      char buffer[4096];
      while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
        line += buffer;
        if (line.empty() || line.back() != '\n') continue;
        line.pop_back();
        // "<file>:<address or blanks> <type> <symbol>"
        const auto colon = line.find(':');
        if (colon != std::string::npos && colon + 1 < line.size()) {
          const std::string rest = line.substr(colon + 1);
          const auto typeAt = rest.find_first_not_of(' ', rest.find_first_not_of("0123456789abcdef"));
          if (typeAt != std::string::npos && typeAt + 2 <= rest.size() && rest[typeAt + 1] == ' ') {
            parts[j][line.substr(0, colon)].emplace_back(rest.substr(typeAt + 2), rest[typeAt]);
          }
        }
        line.clear();
      }
      if (pclose(pipe) != 0) failed[j] = 1;
    });
  }
  for (auto& t : threads) t.join();
  if (std::find(failed.begin(), failed.end(), 1) != failed.end()) Stop("nm failed on the objects");
  Symbols all;
  for (auto& p : parts) all.merge(p);
  return all;
}

std::vector<std::string> PathsOf(const std::vector<Object>& objects) {
  std::vector<std::string> paths;
  for (const Object& o : objects) paths.push_back(o.path);
  return paths;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string s;
  for (const auto& i : items) s += (s.empty() ? "" : " ") + i;
  return s;
}

// ---- The rules -------------------------------------------------------------------

struct Refusal {
  const Row* row;
  const Object* object;
  std::string symbol, note;
};

bool InMechanism(const Table& table, const std::string& rule, const std::string& source) {
  for (const std::string& pattern : table.mechanism.at(rule)) {
    if (GlobMatches(pattern, source)) return true;
  }
  return false;
}

// The symbols an object's code refers to (objdump -r: the relocations of its
// .text sections): a use is a call or an address taken in code, not an entry
// of a virtual table that names a base class's function (a QDialog subclass's
// table names QDialog::exec() without calling it).
std::set<std::string> ReferencedFromCode(const std::string& object) {
  std::set<std::string> found;
  FILE* pipe = popen(("objdump -r -C " + Quoted(object) + " 2>&1").c_str(), "r");
  if (pipe == nullptr) Stop("cannot run objdump");
  bool code = false;
  std::string line;
  char buffer[4096];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
    line += buffer;
    if (line.back() != '\n') continue;
    line.pop_back();
    if (line.rfind("RELOCATION RECORDS FOR [", 0) == 0) {
      code = line.rfind("RELOCATION RECORDS FOR [.text", 0) == 0;
    } else if (code) {
      // "<offset> <type> <symbol>[+-0x<addend>]"
      std::istringstream in(line);
      std::string offset, type;
      if (in >> offset >> type) {
        std::string value;
        std::getline(in, value);
        value = Trim(value);
        const auto addend = value.find_last_of("+-");
        if (addend != std::string::npos && value.compare(addend + 1, 2, "0x") == 0) value.resize(addend);
        found.insert(value);
      }
    }
    line.clear();
  }
  if (pclose(pipe) != 0) Stop("objdump failed on " + object);
  return found;
}

std::vector<Refusal> Refusals(const Table& table, const std::vector<Object>& objects, const Symbols& symbols) {
  std::vector<Refusal> found;
  for (const Object& o : objects) {
    const auto s = symbols.find(o.path);
    if (s == symbols.end()) continue;
    std::optional<std::set<std::string>> fromCode;  // read only for an object a row matches
    for (const Row& row : table.rows) {
      std::vector<std::string> inside, outside;
      for (const auto& src : o.sources) (InMechanism(table, row.rule, src) ? inside : outside).push_back(src);
      if (outside.empty()) continue;
      std::set<std::string> seen;
      for (const auto& [symbol, type] : s->second) {
        (void)type;
        if (seen.count(symbol)) continue;
        const bool matches = std::any_of(row.patterns.begin(), row.patterns.end(),
                                         [&](const std::string& p) { return GlobMatches(p, symbol); });
        if (!matches) continue;
        if (!fromCode) fromCode = ReferencedFromCode(o.path);
        if (!fromCode->count(symbol)) continue;
        seen.insert(symbol);
        std::string note;
        if (!inside.empty()) {
          note = " (the mechanism's " + Joined(inside) + " shares this object with " + Joined(outside) +
                 ": compile it alone, SKIP_UNITY_BUILD_INCLUSION)";
        }
        found.push_back({&row, &o, symbol, note});
      }
    }
  }
  return found;
}

void Print(const Refusal& r) {
  std::cout << "rule " << r.row->rule << " (row " << r.row->name << "): " << r.object->path << " of "
            << r.object->target << " (" << Joined(r.object->sources) << ") uses " << r.symbol << ": "
            << r.row->reason << r.note << "\n";
}

int CheckRules(const std::vector<std::string>& args) {
  const bool probing = args.size() == 5 && args[4] == "--probes";
  if (args.size() != 4 && !probing) Stop("rules <table> <manifest> <compile commands> <source dir> [--probes]");
  const Table table = ReadTable(args[0]);
  const fs::path sourceDir = fs::path(args[3]).lexically_normal();
  int status = 0;
  for (const auto& [rule, files] : table.mechanism) {
    for (const std::string& f : files) {
      if (f.find('*') == std::string::npos && !fs::exists(sourceDir / f)) {
        std::cout << "rule " << rule << ": the mechanism's " << f << " is no file of the source tree\n";
        status = 1;
      }
    }
  }
  const std::vector<Object> ours = ObjectsOf(ReadManifest(args[1]), ReadCompileCommands(args[2]), sourceDir);
  std::size_t sources = 0;
  for (const Object& o : ours) sources += o.sources.size();
  if (!probing && (ours.size() < 20 || sources < 100)) Stop("too few objects or sources to be the build: " + args[1]);
  const std::vector<Refusal> refused = Refusals(table, ours, ReadSymbols(PathsOf(ours), "--undefined-only"));
  if (!probing) {
    for (const Refusal& r : refused) Print(r);
    if (!refused.empty()) status = 1;
    std::cout << ours.size() << " objects of ours, " << sources << " sources, " << table.rows.size()
              << " symbol rows: " << (status == 0 ? "no path around a rule" : "refused") << "\n";
    return status;
  }
  // The probes, counted as ours: each row has its probe object, and the probe
  // is refused by that row.
  for (const Row& row : table.rows) {
    const std::string probeName = table.probes + "/" + row.name + ".cpp";
    const Object* probe = nullptr;
    for (const Object& p : ours) {
      if (p.sources.size() == 1 && p.sources[0] == probeName) probe = &p;
    }
    if (probe == nullptr) {
      std::cout << "rule " << row.rule << " (row " << row.name << "): no probe object (" << probeName
                << "): a row without a probe is refused\n";
      status = 1;
      continue;
    }
    const auto hit = std::find_if(refused.begin(), refused.end(),
                                  [&](const Refusal& r) { return r.row == &row && r.object == probe; });
    if (hit == refused.end()) {
      std::cout << "rule " << row.rule << " (row " << row.name << "): its probe " << probe->sources[0]
                << " is not refused: the row's symbols miss it\n";
      status = 1;
    } else {
      std::cout << "probe refused: ";
      Print(*hit);
    }
  }
  std::cout << table.rows.size() << " symbol rows: "
            << (status == 0 ? "each refuses its probe" : "a row without its refused probe") << "\n";
  return status;
}

// ---- The floors -------------------------------------------------------------------

bool Defines(char type) { return type != 'U' && type != 'w' && type != 'v' && std::isupper(type) != 0; }

int CheckFloors(const std::vector<std::string>& args, const std::vector<std::string>& floors) {
  if (args.empty() || args.size() > 2) Stop("floors <manifest> [<expected refusals>]");
  std::vector<Target> libraries;
  for (Target& t : ReadManifest(args[0])) {
    if (!t.floor.empty() && t.type != "EXECUTABLE") libraries.push_back(std::move(t));
  }
  const auto rank = [&](const std::string& floor) {
    const auto at = std::find(floors.begin(), floors.end(), floor);
    if (at == floors.end()) Stop("no floor " + floor);
    return at - floors.begin();
  };
  std::vector<std::string> files;
  for (const Target& t : libraries) files.insert(files.end(), t.objects.begin(), t.objects.end());
  const Symbols symbols = ReadSymbols(files, "");
  // symbol -> the libraries that define it
  std::map<std::string, std::set<const Target*>> definers;
  for (const Target& t : libraries) {
    for (const auto& o : t.objects) {
      const auto s = symbols.find(o);
      if (s == symbols.end()) continue;
      for (const auto& [symbol, type] : s->second) {
        if (Defines(type)) definers[symbol].insert(&t);
      }
    }
  }
  std::map<std::string, std::string> refused;  // library -> its refusals
  for (const Target& t : libraries) {
    std::set<std::string> seen;
    for (const auto& o : t.objects) {
      const auto s = symbols.find(o);
      if (s == symbols.end()) continue;
      for (const auto& [symbol, type] : s->second) {
        if (type != 'U' || seen.count(symbol)) continue;
        const auto d = definers.find(symbol);
        if (d == definers.end()) continue;  // not ours: Qt, the C and C++ libraries
        seen.insert(symbol);
        std::vector<std::string> above;
        bool reachable = false;
        for (const Target* by : d->second) {
          if (rank(by->floor) <= rank(t.floor)) reachable = true;
          else above.push_back(by->name + " (floor " + by->floor + ")");
        }
        if (reachable) continue;
        refused[t.name] += "  " + t.name + " (floor " + t.floor + ") uses " + symbol + " in " + o +
                           ", defined only above it by " + Joined(above) + "\n";
      }
    }
  }
  for (const auto& [lib, text] : refused) std::cout << text;
  if (args.size() == 2) {
    // The probe: exactly the expected libraries refused, each on its symbol.
    std::ifstream in(args[1]);
    if (!in) Stop("cannot read " + args[1]);
    int status = 0;
    std::set<std::string> expected;
    for (std::string line; std::getline(in, line);) {
      const auto words = Words(line);
      if (words.size() < 2) continue;
      expected.insert(words[0]);
      const auto r = refused.find(words[0]);
      const std::string part = Trim(line.substr(line.find(words[0]) + words[0].size()));
      if (r == refused.end() || r->second.find(part) == std::string::npos) {
        std::cout << "expected refused and was not: " << words[0] << " using " << part << "\n";
        status = 1;
      }
    }
    for (const auto& [lib, text] : refused) {
      if (!expected.count(lib)) {
        std::cout << "refused and should not be: " << lib << "\n";
        status = 1;
      }
    }
    std::cout << (status == 0 ? "every expected library refused, no other\n" : "");
    return status;
  }
  std::cout << libraries.size() << " libraries on their floors: "
            << (refused.empty() ? "no symbol from a floor above\n" : "symbols from a floor above\n");
  return refused.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) Stop("rules|floors ...");
  const std::string mode = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  if (mode == "rules") return CheckRules(args);
  if (mode == "floors" && !args.empty()) {
    std::vector<std::string> floors;
    std::stringstream in(args[0]);
    for (std::string f; std::getline(in, f, ',');) floors.push_back(f);
    args.erase(args.begin());
    return CheckFloors(args, floors);
  }
  Stop("unknown mode " + mode);
}
