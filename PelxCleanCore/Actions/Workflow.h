#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Actions/WorkflowStep.h"
#include "Platform/Process/UserFolders.h"

namespace pelx {

/// A saved action: a named list of steps run in order by `WorkflowRunner`. A plain value
/// identified by `id`; equality compares every field, so two versions of one action differ.
/// Stored in the history as a document of kind `documentKind`, in the JSON form of `json()`.
struct Workflow {
    /// Built-in actions have ids beginning "builtin."; a new action gets a random upper-case UUID.
    std::string id;
    std::string name;
    std::vector<WorkflowStep> steps;
    /// True only for the built-in actions, which are never edited, deleted or stored.
    bool builtIn = false;

    /// The kind under which saved actions are stored in the history.
    static constexpr std::string_view documentKind = "workflow";

    /// Throws `WorkflowError` for the first rule the steps break, walking them in order: no steps
    /// (`empty`); a duplicate search with no scan anywhere before it (`duplicatesWithoutScan`); a
    /// move to the Trash whose nearest preceding step other than report steps is not a review, or
    /// whose review already served an earlier move (`removalWithoutReview`). Changes nothing.
    void validate() const;

    /// The four built-in actions, made anew at every call so that their names follow the current
    /// localisation and the duplicate action's folder the downloads folder of the process's own home
    /// folder ($HOME, not the display home): clean duplicate downloads, developer caches, caches and logs,
    /// old downloads; each ends review, move to Trash, report.
    [[nodiscard]] static std::vector<Workflow> builtIns();
    /// The same with the user folders of the process's own home already read (`own`): reads
    /// nothing.
    [[nodiscard]] static std::vector<Workflow> builtIns(const platform::UserFolders& own);

    /// The action as one compact JSON object {"id", "name", "steps", "builtIn"}, each step an
    /// object with the one key of its case name holding {"path"}, {"minimumSizeMB"},
    /// {"olderThanDays"} or {}. Nothing when a text (id, name or a path) is not valid UTF-8:
    /// the form holds text only, and a repaired path would name another folder.
    [[nodiscard]] std::optional<std::string> json() const;

    /// The action stored as `json()` writes it: the four keys are required with their JSON types,
    /// other keys are ignored; a step object must hold exactly one key that names a case (other
    /// keys do not count) whose value is an object holding its one value, with the right type,
    /// when the case has one. Numbers must be integers that fit 64 bits; any value is accepted. A
    /// path holding a NUL byte is refused: no file call could take it whole. Throws
    /// `WorkflowDecodingError` saying what and where for anything else; never another exception.
    [[nodiscard]] static Workflow decode(std::string_view text);
    /// `decode`, with nothing for a text that does not decode: how the history reads its rows.
    [[nodiscard]] static std::optional<Workflow> fromJson(std::string_view text);

    friend bool operator==(const Workflow&, const Workflow&) = default;
};

} // namespace pelx
