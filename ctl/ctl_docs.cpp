/*
 * Turns the command, option, link-option and exit-code tables of ctl/ctl_args.h into a bash
 * completion script and a roff manual page. BashCompletion writes three shell functions in order:
 * _klvctl_value_kind, a case over every option that takes a value; _klvctl, which walks the words
 * before the cursor to find the command and its bare arguments, then picks what to complete; and
 * _klvctl_complete, which completes one kind of value. ManPage walks the same tables into its
 * COMMANDS, OPTIONS, LINK OPTIONS and EXIT STATUS sections and puts fixed text around them.
 */
#include "ctl/ctl_docs.h"

#include <algorithm>

#include "ctl/ctl_args.h"

namespace klv::ctl {

namespace {

// Puts the separator between items only: {"a","b","c"} with " " gives "a b c", and an empty list
// gives "". The test is whether the text built so far is empty, so empty leading items add no
// separator.
std::string Join(const std::vector<std::string>& items, const char* separator) {
    std::string out;
    for (const auto& item : items)
        out += (out.empty() ? "" : separator) + item;
    return out;
}

// The word the generated script tests in _klvctl_complete, which has arms for file, word:... and
// link only; "value" and "none" match no arm there, so such values get no completion.
const char* KindWord(TArgKind kind) {
    switch (kind) {
    case TArgKind::Link:
        return "link";
    case TArgKind::File:
        return "file";
    case TArgKind::Word:
        return "word";
    case TArgKind::Value:
        return "value";
    case TArgKind::None:
        break;
    }
    return "none";
}

// True when command c is named in the option's Commands list; this picks each command's options
// for the completion and the command names shown after each option in the manual page.
bool Takes(const TOptionDef& o, TCtlCommand c) {
    return std::find(o.Commands.begin(), o.Commands.end(), c) != o.Commands.end();
}

// roff text: backslashes and minus signs escaped, no line starting with a
// control character.
std::string Roff(const std::string& text) {
    // A backslash becomes \e and '-' becomes \-, so roff prints a literal backslash and a minus
    // sign rather than a hyphen: "--json" turns into "\-\-json".
    std::string out;
    for (char ch : text) {
        if (ch == '\\')
            out += "\\e";
        else if (ch == '-')
            out += "\\-";
        else
            out.push_back(ch);
    }
    // A leading '.' or ''' would be read as a roff request; the zero-width \& in front keeps the
    // line as text. Only the first character of the whole text is checked.
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

// Bold option name, then its value name in italics when it takes one: an option "--save" with
// value "FILE.cfg" gives \fB\-\-save\fR \fIFILE.cfg\fR.
std::string RoffOption(const TOptionDef& o) {
    std::string out = "\\fB" + Roff(o.Name) + "\\fR";
    if (o.Value.Kind != TArgKind::None)
        out += " \\fI" + Roff(o.Value.Name) + "\\fR";
    return out;
}

} // namespace

std::string BashCompletion() {
    std::string s =
        "# bash completion for klvctl, written by klvctl --completion bash from the tables of\n"
        "# its --help.\n";

    // Every option that takes a value, with what the value is.
    std::vector<std::string> valueCases;
    // Each value-taking option becomes one case arm such as --save) kind='file' ;;. A Word value
    // carries its words after a colon, so Words "de en" gives kind='word:de en', which
    // _klvctl_complete takes apart again with ${1#word:}. Both tables feed one case statement, and
    // bash uses the first arm that matches.
    const auto addValueOptions = [&valueCases](const std::vector<TOptionDef>& table) {
        for (const auto& o : table) {
            if (o.Value.Kind == TArgKind::None)
                continue;
            std::string what = KindWord(o.Value.Kind);
            if (o.Value.Kind == TArgKind::Word)
                what += std::string(":") + o.Value.Words;
            valueCases.push_back(std::string(o.Name) + ") kind='" + what + "' ;;");
        }
    };
    addValueOptions(CtlOptions());
    addValueOptions(CtlLinkOptions());
    // What the value of option $1 is, into the caller's kind; empty when
    // the option takes none.
    s += "_klvctl_value_kind() {\n"
         "    kind=\n"
         "    case $1 in\n";
    for (const auto& c : valueCases)
        s += "        " + c + "\n";
    // Without the bash-completion package the fallback takes COMP_WORDS as bash split them, so a
    // value such as mac:02-... arrives in pieces, and prev is simply the word before the cursor.
    s += "    esac\n"
         "}\n"
         "_klvctl() {\n"
         "    local cur prev words cword\n"
         "    # bash splits words at ':' and '='; the bash-completion package\n"
         "    # joins them again (mac:02-..., --com=3=...).\n"
         "    if declare -F _get_comp_words_by_ref >/dev/null; then\n"
         "        _get_comp_words_by_ref -n =: cur prev words cword\n"
         "    else\n"
         "        words=(\"${COMP_WORDS[@]}\")\n"
         "        cword=$COMP_CWORD\n"
         "        cur=${words[cword]}\n"
         "        prev=\n"
         "        ((cword > 0)) && prev=${words[cword - 1]}\n"
         "    fi\n"
         "    COMPREPLY=()\n";

    // The command and the arguments before the cursor; --com values are
    // kept for the COM names.
    s += "    local kind command= args=() com=() i w\n"
         "    for ((i = 1; i < cword; i++)); do\n"
         "        w=${words[i]}\n"
         "        case $w in\n"
         "            --com=*) com+=(\"$w\") ;;\n"
         "            --*=*) ;;\n"
         "            -*)\n"
         "                _klvctl_value_kind \"$w\"\n"
         "                if [[ -n $kind ]]; then\n"
         "                    [[ $w == --com ]] && com+=(--com \"${words[i + 1]}\")\n"
         "                    ((i++))\n"
         "                fi ;;\n"
         "            *) if [[ -z $command ]]; then command=$w; else args+=(\"$w\"); fi ;;\n"
         "        esac\n"
         "    done\n";

    // The value of an option.
    s += "    _klvctl_value_kind \"$prev\"\n"
         "    if [[ $cword -gt 1 && -n $kind && $cur != -* ]]; then\n"
         "        _klvctl_complete \"$kind\"\n"
         "        return 0\n"
         "    fi\n";

    // In the walk above, an option with a non-empty kind swallows the next word as its value,
    // --name=value words are skipped whole except --com=..., and the first remaining word is the
    // command; until one is found, the cursor completes a command name, or a link option when the
    // word starts with '-'.
    std::vector<std::string> commandNames;
    for (const auto& c : CtlCommands())
        commandNames.push_back(c.Name);
    std::vector<std::string> linkOptions;
    for (const auto& o : CtlLinkOptions())
        linkOptions.push_back(o.Name);

    s += "    if [[ -z $command ]]; then\n"
         "        if [[ $cur == -* ]]; then\n"
         "            COMPREPLY=($(compgen -W '" +
         Join(linkOptions, " ") +
         "' -- \"$cur\"))\n"
         "        else\n"
         "            COMPREPLY=($(compgen -W '" +
         Join(commandNames, " ") +
         "' -- \"$cur\"))\n"
         "        fi\n"
         "        return 0\n"
         "    fi\n";

    // Per command: its options and what its arguments are.
    s += "    local options= kinds=()\n"
         "    case $command in\n";
    // One case arm per command sets options to the options that list it and kinds to one quoted
    // kind per positional argument, so the n-th bare word after the command completes by kinds[n];
    // a command whose arguments are LINK and a file gets kinds=('link' 'file').
    for (const auto& c : CtlCommands()) {
        std::vector<std::string> options;
        for (const auto& o : CtlOptions())
            if (Takes(o, c.Command))
                options.push_back(o.Name);
        std::vector<std::string> kinds;
        for (const auto& a : c.Args) {
            std::string k = KindWord(a.Kind);
            if (a.Kind == TArgKind::Word)
                k += std::string(":") + a.Words;
            kinds.push_back("'" + k + "'");
        }
        s += std::string("        ") + c.Name +
             ")\n"
             "            options='" +
             Join(options, " ") +
             "'\n"
             "            kinds=(" +
             Join(kinds, " ") + ")\n";
        // The firmware file's check takes the file alone.
        if (c.Command == TCtlCommand::Firmware)
            s += "            [[ \" ${words[*]} \" == *' --check '* ]] && kinds=(file)\n";
        s += "            ;;\n";
    }
    // After the arm, a word starting with '-' completes the command's options plus the link
    // options; otherwise the next positional argument completes by its kind, and nothing does once
    // all are given. A word that names no command gets no reply.
    s += "        *) return 0 ;;\n"
         "    esac\n"
         "    if [[ $cur == -* ]]; then\n"
         "        COMPREPLY=($(compgen -W \"$options " +
         Join(linkOptions, " ") +
         "\" -- \"$cur\"))\n"
         "        return 0\n"
         "    fi\n"
         "    ((${#args[@]} < ${#kinds[@]})) && _klvctl_complete \"${kinds[${#args[@]}]}\"\n"
         "    return 0\n"
         "}\n";

    // Completing one kind of value (cur, words and com are the caller's).
    s += "_klvctl_complete() {\n"
         "    case $1 in\n"
         "        file)\n"
         "            compopt -o filenames 2>/dev/null\n"
         "            COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n"
         "        word:*) COMPREPLY=($(compgen -W \"${1#word:}\" -- \"$cur\")) ;;\n"
         "        link)\n"
         "            local names\n"
         "            names=$(\"${words[0]}\" \"${com[@]}\" --com-names 2>/dev/null)\n"
         "            COMPREPLY=($(compgen -W \"$names mac: ip:\" -- \"$cur\"))\n"
         "            [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *: ]] &&\n"
         "                compopt -o nospace 2>/dev/null\n"
         "            declare -F __ltrim_colon_completions >/dev/null &&\n"
         "                __ltrim_colon_completions \"$cur\" ;;\n"
         "    esac\n"
         "}\n"
         "complete -F _klvctl klvctl\n";
    // The link completion in the script runs the program itself (words[0]) with the --com values
    // the walk gathered and --com-names, and offers those names with "mac:" and "ip:"; a single
    // reply ending in ':' keeps the cursor on the word so the address can follow.
    return s;
}

// The version is escaped into the fourth field of the .TH header; the date field is left empty.
std::string ManPage(const std::string& version) {
    std::string m = ".TH KLVCTL 1 \"\" \"klvctl " + Roff(version) +
                    "\" \"User Commands\"\n"
                    ".SH NAME\n"
                    "klvctl \\- the KLV configurator's operations from the command line\n"
                    ".SH SYNOPSIS\n"
                    ".B klvctl\n"
                    "[\\fIlink options\\fR] \\fICOMMAND\\fR [\\fIARGS\\fR...] [\\fIoptions\\fR]\n"
                    ".br\n"
                    ".B klvctl\n"
                    "\\fICOMMAND\\fR \\fB\\-\\-help\\fR\n"
                    ".SH DESCRIPTION\n"
                    "klvctl runs the operations of the KLV configurator (klvset) on KLV I/O "
                    "modules without a window, for production lines and scripts: the same "
                    "messages, pacing and waits. Every command opens its \\fILINK\\fR, waits for "
                    "the module to identify itself and says on standard output what the module "
                    "holds afterwards; failures go to standard error, naming the link and the "
                    "step, and end in an exit code.\n"
                    ".PP\n"
                    "\\fILINK\\fR is \\fBCOM3\\fR (a serial port by its COM number; "
                    "\\fB\\-\\-com\\fR gives a device a number), "
                    "\\fBmac:02\\-00\\-00\\-01\\-02\\-03\\fR (the MAC link) or "
                    "\\fBip:192.168.0.20\\fR (the IP link).\n"
                    ".PP\n"
                    "The first SIGINT or SIGTERM stops an operation between two commands to the "
                    "module, names the steps that reached it and reads back what it holds; a "
                    "second signal ends klvctl at once.\n"
                    ".SH COMMANDS\n";
    // CommandSynopsis starts with the command's name, so cutting that many characters leaves the
    // rest in plain type after the bold name: "read LINK [--json]" gives \fBread\fR and then "
    // LINK [\-\-json]".
    for (const auto& c : CtlCommands()) {
        m += ".TP\n\\fB" + Roff(c.Name) + "\\fR";
        const std::string synopsis = CommandSynopsis(c);
        m += Roff(synopsis.substr(std::string(c.Name).size())) + "\n" + Roff(c.Help) + "\n";
    }
    m += ".SH OPTIONS\n";
    // Each option entry ends with the commands that take it, in parentheses and in the order of
    // the command table.
    for (const auto& o : CtlOptions()) {
        std::vector<std::string> commands;
        for (const auto& c : CtlCommands())
            if (Takes(o, c.Command))
                commands.push_back(c.Name);
        m += ".TP\n" + RoffOption(o) + "\n" + Roff(o.Help) + " (" + Join(commands, ", ") + ").\n";
    }
    m += ".SH LINK OPTIONS\n";
    for (const auto& o : CtlLinkOptions())
        m += ".TP\n" + RoffOption(o) + "\n" + Roff(o.Help) + ".\n";
    m += ".SH EXIT STATUS\n";
    for (const auto& e : CtlExitCodes())
        m += ".TP\n.B " + std::to_string(e.Code) + "\n" + Roff(e.Help) + ".\n";
    // The environment, examples and see-also sections are fixed text; only the sections above come
    // from the tables.
    m += ".SH ENVIRONMENT\n"
         ".TP\n.B KLV_BROADCAST, KLV_MAC_PORT, KLV_IP_PORT, KLV_DISCOVERY_PORT\n"
         "As \\fB\\-\\-broadcast\\fR, \\fB\\-\\-mac\\-port\\fR, \\fB\\-\\-ip\\-port\\fR and "
         "\\fB\\-\\-discovery\\-port\\fR; the command line wins.\n"
         ".TP\n.B KLV_COM_MAP\n"
         "As \\fB\\-\\-com\\fR: \\fIN\\fR=\\fIDEVICE\\fR[,...].\n"
         ".TP\n.B LC_ALL, LC_MESSAGES, LANG\n"
         "The language of the window's texts when \\fB\\-\\-lang\\fR does not choose: "
         "the first one set, when it names German or English; otherwise German.\n"
         ".SH EXAMPLES\n"
         "Write a golden file to a module on COM3 and check that it took it:\n"
         ".PP\n.nf\n"
         ".RS\n"
         "klvctl \\-\\-com 3=/dev/ttyUSB0 write COM3 golden.cfg \\-\\-verify\n"
         ".RE\n.fi\n"
         ".PP\n"
         "List the modules that answer the MAC discovery as JSON:\n"
         ".PP\n.nf\n"
         ".RS\n"
         "klvctl scan \\-\\-json\n"
         ".RE\n.fi\n"
         ".SH SEE ALSO\n"
         ".BR klvset (1),\n"
         ".BR klvsim (1)\n";
    return m;
}

} // namespace klv::ctl
