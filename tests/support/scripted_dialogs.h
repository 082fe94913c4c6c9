// A file-dialog double: answers from a script, remembers what was asked.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ports/file_dialogs.h"

namespace klv::test {

class ScriptedDialogs final : public IFileDialogs {
  public:
    std::optional<std::string> savePath; // nullopt: the user cancels
    std::optional<std::string> openPath;
    std::deque<bool> answers; // one per question; an unscripted question is "no"
    std::vector<TFileDialogRequest> requests;
    std::vector<std::string> questions; // "title|text"

    std::optional<std::string> ChooseSaveFile(const TFileDialogRequest& r) override {
        requests.push_back(r);
        return savePath;
    }
    std::optional<std::string> ChooseOpenFile(const TFileDialogRequest& r) override {
        requests.push_back(r);
        return openPath;
    }
    bool Ask(const std::string& title, const std::string& text, const std::string&,
             const std::string&) override {
        questions.push_back(title + "|" + text);
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

} // namespace klv::test
