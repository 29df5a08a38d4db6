#include "MainUI/NcxFileEdits.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <vector>
#include <wx/xml/xml.h>

#include "MainUI/NcxXmlFile.h"
#include "SourceUpdates/ReferencePaths.h"
#include "Util/UriText.h"

namespace {

const wxString NavPointName = "navPoint";
const wxString PageTargetName = "pageTarget";
const wxString NavTargetName = "navTarget";
const wxString ContentName = "content";
const wxString SrcName = "src";
const wxString PlayOrderName = "playOrder";

// Text, comment and other node kinds never match, even when they carry the same name.
bool IsElement(const wxXmlNode* node, const wxString& name)
{
    return node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == name;
}

// The book path a src names, relative to the NCX's folder; empty for links
// outside the book.
wxString LinkedPath(const wxString& src)
{
    // The fragment is cut off first: "ch1.xhtml#sec" is looked up as "ch1.xhtml".
    const wxString file = src.BeforeFirst('#');
    // A bare "#id", a link with a scheme and an absolute path all yield an empty path, so they
    // never equal a book path.
    if (file.empty() || ReferencePaths::CarriesScheme(file) || file.StartsWith("/")) {
        return wxString();
    }
    // Escapes are decoded, so the result compares with the plain book paths that the callers pass
    // in.
    return ReferencePaths::NormalisePath(PercentDecode(file));
}

// Only the first content child counts; a point without one yields null, which callers check
// themselves or rule out through Names.
wxXmlNode* ContentOf(const wxXmlNode* navPoint)
{
    for (wxXmlNode* child = navPoint->GetChildren(); child; child = child->GetNext()) {
        if (IsElement(child, ContentName)) {
            return child;
        }
    }
    return nullptr;
}

// Used for navPoints and for page and nav targets alike; any fragment is ignored in the
// comparison.
bool Names(const wxXmlNode* navPoint, const wxString& bookPath)
{
    const wxXmlNode* content = ContentOf(navPoint);
    return content != nullptr && LinkedPath(content->GetAttribute(SrcName)) == bookPath;
}

// The walks below go through the points with a list of levels instead of a
// call per level: how deep the points go is up to the book.

bool Retarget(wxXmlNode* node, const wxString& oldBookPath, const wxString& newBookPath)
{
    bool changed = false;
    NcxXmlFile::ForEachNavPoint(*node, [&](wxXmlNode& point) {
        if (Names(&point, oldBookPath)) {
            wxXmlNode* content = ContentOf(&point);
            const wxString src = content->GetAttribute(SrcName);
            // Only the file part changes: "old.xhtml#s2" becomes the encoded new book path
            // followed by "#s2".
            const wxString fragment = src.Contains("#") ? "#" + src.AfterFirst('#') : wxString();
            content->DeleteAttribute(SrcName);
            content->AddAttribute(SrcName, PercentEncodePath(newBookPath) + fragment);
            changed = true;
        }
    });
    return changed;
}

// A point that names the file goes once the points under it are done; those
// that point elsewhere take its place in the order.
void LiftOut(wxXmlNode* parent, wxXmlNode* point)
{
    wxXmlNode* grandChild = point->GetChildren();
    while (grandChild) {
        // The next sibling is read before the move, because RemoveChild unlinks the node.
        wxXmlNode* following = grandChild->GetNext();
        if (IsElement(grandChild, NavPointName)) {
            point->RemoveChild(grandChild);
            // Each child point is inserted before the removed point, so the lifted points keep
            // their own order.
            parent->InsertChild(grandChild, point);
        }
        grandChild = following;
    }
    parent->RemoveChild(point);
    // Deleting the unlinked point also frees its label and content, which stay under it.
    delete point;
}

bool Remove(wxXmlNode* node, const wxString& bookPath)
{
    bool changed = false;
    // One frame per depth: the node being walked and the next child of it still to visit.
    struct Level
    {
        wxXmlNode* node;
        wxXmlNode* next;
    };
    std::vector<Level> levels{{node, node->GetChildren()}};
    while (!levels.empty()) {
        Level& level = levels.back();
        // Labels, content and text are skipped; only navPoints are descended into.
        while (level.next != nullptr && !IsElement(level.next, NavPointName)) {
            level.next = level.next->GetNext();
        }
        if (level.next != nullptr) {
            wxXmlNode* point = level.next;
            // The cursor moves past the point before descending, so lifting the point out later
            // leaves this level's walk intact.
            level.next = point->GetNext();
            levels.push_back({point, point->GetChildren()});
            continue;
        }
        // A node is judged only after every point under it is done. For navMap > A(named) > B,
        // C(named), C goes first, then B takes A's place.
        wxXmlNode* done = level.node;
        levels.pop_back();
        // The starting node has no level above it, so it is never removed itself.
        if (!levels.empty() && Names(done, bookPath)) {
            LiftOut(levels.back().node, done);
            changed = true;
        }
    }
    return changed;
}

bool IsTarget(const wxXmlNode* node)
{
    return IsElement(node, PageTargetName) || IsElement(node, NavTargetName);
}

bool HoldsTargets(const wxXmlNode* list)
{
    // Looks at direct children only, the same depth at which RemoveTargets finds targets inside a
    // list.
    for (const wxXmlNode* child = list->GetChildren(); child; child = child->GetNext()) {
        if (IsTarget(child)) {
            return true;
        }
    }
    return false;
}

// Page and nav targets do not nest: the ones naming the file simply go, and
// so does a page or nav list left without any, which no reader accepts.
bool RemoveTargets(wxXmlNode* node, const wxString& bookPath)
{
    bool changed = false;
    wxXmlNode* child = node->GetChildren();
    while (child) {
        // Saved first, because the child may be deleted below.
        wxXmlNode* next = child->GetNext();
        if (IsTarget(child)) {
            if (Names(child, bookPath)) {
                node->RemoveChild(child);
                delete child;
                changed = true;
            }
        } else if (child->GetType() == wxXML_ELEMENT_NODE && !IsElement(child, NavPointName) &&
                   RemoveTargets(child, bookPath)) {
            changed = true;
            // A list is dropped only when this pass removed something from it, so a list that was
            // empty beforehand stays.
            if (!HoldsTargets(child)) {
                node->RemoveChild(child);
                delete child;
            }
        }
        child = next;
    }
    return changed;
}

bool IsNumbered(const wxXmlNode* node)
{
    // The elements that take a playOrder.
    return IsElement(node, NavPointName) || IsTarget(node);
}

// Every point and target below the node, in document order, without a call
// per level.
std::vector<wxXmlNode*> NumberedElements(wxXmlNode& node)
{
    std::vector<wxXmlNode*> found;
    // A stack of sibling cursors, one per depth.
    std::vector<wxXmlNode*> next{node.GetChildren()};
    while (!next.empty()) {
        // This reference into the vector is advanced before the push_back that may reallocate the
        // vector, and it is not used after that call.
        wxXmlNode*& child = next.back();
        while (child != nullptr && child->GetType() != wxXML_ELEMENT_NODE) {
            child = child->GetNext();
        }
        if (child == nullptr) {
            next.pop_back();
            continue;
        }
        wxXmlNode* element = child;
        child = element->GetNext();
        if (IsNumbered(element)) {
            found.push_back(element);
        }
        // Children are pushed after their element is recorded, so descendants come before later
        // siblings, giving document order.
        next.push_back(element->GetChildren());
    }
    return found;
}

// Being the largest long, this rank sorts files off the spine and fragments that are not found
// after every known place.
const long Unknown = std::numeric_limits<long>::max();

// Where targets stand in the book; a file's ids are read once, when a
// fragment in it is first looked up.
class Places
{
public:
    // Keeps a reference to the order, so the ReadingOrder must outlive this object.
    explicit Places(const NcxFileEdits::ReadingOrder& order) : m_order(order)
    {
        // A file the spine names twice is read where it first comes.
        for (size_t i = 0; i < order.spine.size(); ++i) {
            m_ranks.emplace(order.spine[i], static_cast<long>(i));
        }
    }

    // The spine index, 0 for the first file, looked up by plain file name.
    long FileRank(const wxString& fileName) const
    {
        const auto found = m_ranks.find(fileName);
        return found == m_ranks.end() ? Unknown : found->second;
    }

    // 0 for the file's start, else one past the place of the fragment's element.
    long Offset(const wxString& fileName, const wxString& fragment)
    {
        if (fragment.empty()) {
            return 0;
        }
        // The result is cached per file even when it is an empty map, so ids is asked at most once
        // for each file.
        auto file = m_ids.find(fileName);
        if (file == m_ids.end()) {
            std::map<wxString, long> ids;
            // When no ids function is set, every fragment in the file ranks as Unknown.
            const wxArrayString inOrder = m_order.ids ? m_order.ids(fileName) : wxArrayString();
            for (size_t i = 0; i < inOrder.size(); ++i) {
                // Positions start at 1 so that 0 stays free for the file's start: ids "a" and "b"
                // give 1 and 2.
                ids.emplace(inOrder[i], static_cast<long>(i) + 1);
            }
            file = m_ids.emplace(fileName, std::move(ids)).first;
        }
        const auto id = file->second.find(fragment);
        return id == file->second.end() ? Unknown : id->second;
    }

private:
    const NcxFileEdits::ReadingOrder& m_order;
    std::map<wxString, long> m_ranks;
    // Per file, each id mapped to its 1-based position; filled lazily by Offset.
    std::map<wxString, std::map<wxString, long>> m_ids;
};

// One link destination, shared by every element that names it.
struct Target
{
    long fileRank;
    long offset;
    // Index of the first element naming this destination; it breaks ties, so unknown destinations
    // keep their document order.
    size_t firstSeen;
};

// An existing playOrder is rewritten in place, keeping its position among the attributes; one is
// added only when it is missing.
void SetPlayOrder(wxXmlNode* node, long value)
{
    const wxString text = wxString::Format("%ld", value);
    for (wxXmlAttribute* attribute = node->GetAttributes(); attribute; attribute = attribute->GetNext()) {
        if (attribute->GetName() == PlayOrderName) {
            attribute->SetValue(text);
            return;
        }
    }
    node->AddAttribute(PlayOrderName, text);
}

wxXmlNode* FirstNavMap(wxXmlNode* root)
{
    // Only direct children of the root are searched; the result is null when the NCX has no
    // navMap.
    for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
        if (IsElement(child, "navMap")) {
            return child;
        }
    }
    return nullptr;
}

bool HoldsNavPoint(const wxXmlNode* navMap)
{
    // Direct children suffice: a removed point's child points move up, so any point that is left
    // means a top-level point is left.
    for (const wxXmlNode* child = navMap->GetChildren(); child; child = child->GetNext()) {
        if (IsElement(child, NavPointName)) {
            return true;
        }
    }
    return false;
}

// The src of the first point of the navMap that names the file, as written.
wxString FirstSrcNaming(wxXmlNode* navMap, const wxString& bookPath)
{
    // Must run before Remove, which deletes the points this reads; the empty check keeps the first
    // match.
    wxString src;
    NcxXmlFile::ForEachNavPoint(*navMap, [&](wxXmlNode& point) {
        if (src.empty() && Names(&point, bookPath)) {
            src = ContentOf(&point)->GetAttribute(SrcName);
        }
    });
    return src;
}

// An id no element of the document has yet.
wxString FreePointId(wxXmlNode& root)
{
    std::set<wxString> taken;
    std::vector<wxXmlNode*> next{&root};
    while (!next.empty()) {
        wxXmlNode* node = next.back();
        next.pop_back();
        if (node->HasAttribute("id")) {
            taken.insert(node->GetAttribute("id"));
        }
        for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
            if (child->GetType() == wxXML_ELEMENT_NODE) {
                next.push_back(child);
            }
        }
    }
    // Tries navPoint-1, navPoint-2 and so on; the loop ends because the set of taken ids is
    // finite.
    for (int number = 1;; ++number) {
        const wxString id = wxString::Format("navPoint-%d", number);
        if (taken.count(id) == 0) {
            return id;
        }
    }
}

// The stand-in's point, its link written the way the removed one was: in
// the same folder relative to this NCX.
void AddStandIn(wxXmlNode& root, wxXmlNode* navMap, const NcxFileEdits::StandIn& standIn,
                const wxString& removedSrc)
{
    const wxString file = removedSrc.BeforeFirst('#');
    const wxString folder = file.Contains("/") ? file.BeforeLast('/') + "/" : wxString();
    auto* point = new wxXmlNode(wxXML_ELEMENT_NODE, NavPointName);
    point->AddAttribute("id", FreePointId(root));
    point->AddAttribute(PlayOrderName, "1");
    auto* label = new wxXmlNode(point, wxXML_ELEMENT_NODE, "navLabel");
    auto* text = new wxXmlNode(label, wxXML_ELEMENT_NODE, "text");
    new wxXmlNode(text, wxXML_TEXT_NODE, wxString(), standIn.title);
    // Content is created detached and appended after the label, so the point holds navLabel first,
    // then content.
    auto* content = new wxXmlNode(wxXML_ELEMENT_NODE, ContentName);
    content->AddAttribute(SrcName, folder + PercentEncodePath(standIn.fileName));
    point->AddChild(content);
    navMap->AddChild(point);
}

template <typename Edit>
bool EditFile(const wxString& ncxPath, Edit edit)
{
    wxXmlDocument document;
    // A file that fails to load is reported as a failure and left untouched.
    if (!NcxXmlFile::Load(document, ncxPath)) {
        return false;
    }
    // The file is written only when the edit reports a change; an unchanged file counts as
    // success.
    return !edit(document.GetRoot()) || NcxXmlFile::Save(document, ncxPath);
}

} // namespace

namespace NcxFileEdits {

bool RetargetLinks(const wxString& ncxPath, const wxString& oldBookPath, const wxString& newBookPath)
{
    return EditFile(ncxPath, [&](wxXmlNode* root) {
        bool changed = false;
        for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
            // Retarget is called first, so every top-level part (navMap, pageList, navList) is
            // walked even after an earlier change.
            changed = Retarget(child, oldBookPath, newBookPath) || changed;
        }
        return changed;
    });
}

void NumberPlayOrders(wxXmlNode& node, const ReadingOrder& order)
{
    Places places(order);
    std::map<wxString, Target> targets;
    std::vector<std::pair<wxXmlNode*, const Target*>> numbered;
    const std::vector<wxXmlNode*> elements = NumberedElements(node);
    for (size_t i = 0; i < elements.size(); ++i) {
        wxXmlNode* element = elements[i];
        long value = 0;
        // An element whose playOrder is not a number is skipped and keeps it; an element without
        // one is numbered.
        if (element->HasAttribute(PlayOrderName) && !element->GetAttribute(PlayOrderName).ToLong(&value)) {
            continue;
        }
        const wxXmlNode* content = ContentOf(element);
        const wxString src = content ? content->GetAttribute(SrcName) : wxString();
        const wxString path = LinkedPath(src);
        const wxString fragment = src.Contains("#") ? PercentDecode(src.AfterFirst('#')) : wxString();
        // A link outside the book, or none, is a target of its own kind.
        const wxString key = content == nullptr ? wxString::Format("\x01%lu", static_cast<unsigned long>(i))
                             : path.empty()     ? "\x02" + src
                                                : path + "#" + fragment;
        // Keys: an element without content gets its own index and never shares a number; an
        // outside link is keyed by its raw src behind a marker, so it cannot clash with a path
        // key.
        auto found = targets.find(key);
        if (found == targets.end()) {
            // Only the last path segment is looked up, matching the file names in the spine;
            // fragments of files off the spine are never parsed.
            const wxString fileName = path.AfterLast('/');
            const long fileRank = places.FileRank(fileName);
            const long offset = fileRank == Unknown ? Unknown : places.Offset(fileName, fragment);
            found = targets.emplace(key, Target{fileRank, offset, i}).first;
        }
        // The pointer stays valid, because std::map never moves its nodes on insert.
        numbered.emplace_back(element, &found->second);
    }
    std::vector<const Target*> inOrder;
    for (const auto& [key, target] : targets) {
        inOrder.push_back(&target);
    }
    // With spine [a, b], with b.xhtml, a.xhtml#x (id x at position 3) and a.xhtml giving (1,0),
    // (0,3) and (0,0), the values come out as a.xhtml 1, a.xhtml#x 2, b.xhtml 3.
    std::sort(inOrder.begin(), inOrder.end(), [](const Target* a, const Target* b) {
        return std::tie(a->fileRank, a->offset, a->firstSeen) < std::tie(b->fileRank, b->offset, b->firstSeen);
    });
    std::map<const Target*, long> values;
    for (const Target* target : inOrder) {
        // The size is read before the insert, so numbering starts at 1, and equal destinations
        // share one value.
        values.emplace(target, static_cast<long>(values.size()) + 1);
    }
    for (const auto& [element, target] : numbered) {
        SetPlayOrder(element, values[target]);
    }
}

bool RemoveLinksTo(const wxString& ncxPath, const wxString& bookPath, const ReadingOrder& order,
                   const StandIn& standIn)
{
    return EditFile(ncxPath, [&](wxXmlNode* root) {
        wxXmlNode* navMap = FirstNavMap(root);
        const wxString removedSrc = navMap ? FirstSrcNaming(navMap, bookPath) : wxString();
        bool changed = false;
        for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
            changed = Remove(child, bookPath) || changed;
        }
        // Targets go after the points, searched from the root through every list.
        changed = RemoveTargets(root, bookPath) || changed;
        // Reading systems and checkers refuse an NCX whose navMap holds no entry.
        if (!removedSrc.empty() && !HoldsNavPoint(navMap) && !standIn.fileName.empty()) {
            AddStandIn(*root, navMap, standIn, removedSrc);
        }
        // Renumbering follows only a change, so a file that nothing named keeps its numbers and is
        // not rewritten.
        if (changed) {
            NumberPlayOrders(*root, order);
        }
        return changed;
    });
}

} // namespace NcxFileEdits
