#pragma once

#include "common/StringUtil.h"

#include <array>
#include <vector>

// The texts of the system menus that a game may translate: the save-slot
// and question formats, the button words, and the names that date formats
// use. initLocale sets the defaults at start-up and `localestring` changes
// them; they are not saved with the game.
struct LocaleStrings {
    // Formats begin with the script encoding's text marker, as display text.
    CBString message_save_label;
    CBString message_save_exist;
    CBString message_save_confirm;
    CBString message_load_confirm;
    CBString message_reset_confirm;
    CBString message_end_confirm;
    CBString message_yes = "Yes";
    CBString message_no = "No";
    CBString message_empty = "-";
    CBString message_space = " ";
    std::array<CBString, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<CBString, 7> days{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};  // Sunday first
    std::array<CBString, 2> am_pm{"AM", "PM"};
    std::array<CBString, 10> digits{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

    // Every string to its default; the formats take `marker` in front, and
    // the save date reads differently in code-page-932 games.
    void init(char marker, bool cp932)
    {
        *this = LocaleStrings{};
        const CBString m(1, marker);
        message_save_label = m + "%s%n";
        message_save_exist = m + (cp932 ? "Date %_m/%d    Time %_H:%M" : "%b %d%i %k:%i%M");
        message_save_confirm = m + "Save in %s%n?";
        message_load_confirm = m + "Load from %s%n?";
        message_reset_confirm = m + "Return to Title Menu?";
        message_end_confirm = m + "Quit?";
    }

    // Where `localestring` writes a key: the strings it takes in order, and
    // whether each is stored behind the text marker. No strings when the
    // key names nothing.
    struct Slot {
        std::vector<CBString*> strings;
        bool marked = false;
    };
    Slot slot(const CBString& key)
    {
        Slot s;
        const std::pair<const char*, CBString*> formats[] = {
            {"message_save_label", &message_save_label},     {"message_save_exist", &message_save_exist},
            {"message_save_confirm", &message_save_confirm}, {"message_load_confirm", &message_load_confirm},
            {"message_reset_confirm", &message_reset_confirm}, {"message_end_confirm", &message_end_confirm}};
        for (const auto& [name, field] : formats)
            if (key == name) {
                s.strings.push_back(field);
                s.marked = true;
                return s;
            }
        const std::pair<const char*, CBString*> words[] = {{"message_yes", &message_yes},
                                                           {"message_no", &message_no},
                                                           {"message_empty", &message_empty},
                                                           {"message_space", &message_space}};
        for (const auto& [name, field] : words)
            if (key == name) {
                s.strings.push_back(field);
                return s;
            }
        auto all = [&s](auto& list) {
            for (CBString& entry : list) s.strings.push_back(&entry);
        };
        if (key == "months") all(months);
        else if (key == "days") all(days);
        else if (key == "am_pm") all(am_pm);
        else if (key == "digits") all(digits);
        return s;
    }
};
