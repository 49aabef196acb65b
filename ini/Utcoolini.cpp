#include "Utcoolini.h"

#include "Uconvert.h"
#include "Ufileutils.h"

#include <cstdio>
#include <stdexcept>

namespace {

void WriteErrorToStderr(const std::string& text, const std::string& caption) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

TShowErrorProc ShowErrorProc = &WriteErrorToStderr;

bool IsSectionHeader(std::string_view line) {
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

} // namespace

TShowErrorProc SetShowErrorProc(TShowErrorProc proc) {
    const TShowErrorProc previous = ShowErrorProc;
    ShowErrorProc = proc != nullptr ? proc : &WriteErrorToStderr;
    return previous;
}

TCoolIni::TCoolIni(const std::string& fileName, bool readOnly, bool showErrors, bool ignoreCase) {
    LoadFromFile(fileName, readOnly, showErrors, ignoreCase);
}

TCoolIni::~TCoolIni() {
    Clear();
}

void TCoolIni::LoadFromFile(const std::string& fileName, bool readOnly, bool showErrors,
                            bool ignoreCase) {
    // A second load replaces the content instead of stacking on it.
    Clear();
    FFileName = fileName;
    FReadOnly = readOnly;
    FShowErrors = showErrors;
    FIgnoreCase = ignoreCase;
    FSectionIndex = 0;
    if (!FileExists(FFileName)) {
        return;
    }
    TFileSource source(FFileName, FReadOnly);
    if (!source.IsOpen()) {
        if (FShowErrors) {
            ShowErrorProc("Не могу открыть файл", "Ошибка");
        }
        return;
    }
    TTextStream stream(source, source.SizeHint());
    // Filled aside, so that a failure half-way leaves no line pointing into
    // a buffer that is gone.
    std::vector<TSection> sections;
    // The key lines of the section being read wait here, so that its key
    // list gets its exact size at once.
    std::vector<std::string_view> pending;
    const auto flushPending = [&] {
        if (!sections.empty() && !pending.empty()) {
            TCoolStringList& keys = sections.back().Keys;
            keys.Reserve(static_cast<std::int32_t>(pending.size()));
            for (const std::string_view line : pending) {
                keys.AddView(line);
            }
        }
        pending.clear();
    };
    while (!stream.Eof()) {
        const std::string_view line = Trim(stream.NextLine());
        if (line.empty()) {
            continue;
        }
        if (IsSectionHeader(line)) {
            flushPending();
            TSection& section = sections.emplace_back();
            section.Name = Trim(line.substr(1, line.size() - 2));
            section.Keys.FIgnoreCase = FIgnoreCase;
        } else if (!sections.empty() && line.find('=') != std::string_view::npos) {
            pending.push_back(line);
        }
    }
    flushPending();
    FText = stream.TakeText();
    FSections = std::move(sections);
}

void TCoolIni::Clear() {
    FSections.clear();
    FText.reset();
    FSectionIndex = 0;
}

TCoolIni::TFoundKey TCoolIni::FindKey(const std::string& section, const std::string& key) {
    const std::int32_t count = SectionCount();
    for (std::int32_t step = 0; step < count; ++step) {
        const std::int32_t i = (FSectionIndex + step) % count;
        const TSection& candidate = FSections[static_cast<std::size_t>(i)];
        if (AnsiSameText(candidate.Name, section)) {
            FSectionIndex = i;
            return TFoundKey{&candidate.Keys, IndexOfKey(candidate.Keys, key)};
        }
    }
    return TFoundKey{};
}

std::string TCoolIni::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) {
    const TFoundKey found = FindKey(section, key);
    if (found.Index < 0) {
        return defaultValue;
    }
    std::string_view value = Trim(KeyLineValue(found.Keys->Strings(found.Index)));
    if (!value.empty() && value.front() == '"' && value.back() == '"') {
        value = value.size() == 1 ? std::string_view{} : value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

std::int32_t TCoolIni::ReadInteger(const std::string& section, const std::string& key,
                                   std::int32_t defaultValue) {
    const std::string text = ReadString(section, key, std::string());
    return text.empty() ? defaultValue : StrToIntOrDefault(text, defaultValue);
}

const TCoolIni::TSection& TCoolIni::SectionAt(std::int32_t index) const {
    if (index < 0) {
        throw std::out_of_range("TCoolIni: section index out of range");
    }
    return FSections.at(static_cast<std::size_t>(index));
}

const std::string& TCoolIni::SectionName(std::int32_t index) const {
    return SectionAt(index).Name;
}

const TCoolStringList& TCoolIni::SectionKeys(std::int32_t index) const {
    return SectionAt(index).Keys;
}
