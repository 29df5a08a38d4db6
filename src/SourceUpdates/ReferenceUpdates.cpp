#include "SourceUpdates/ReferenceUpdates.h"

#include <algorithm>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "Platform/FileSystem.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/TextResource.h"
#include "SourceUpdates/CssReferenceUpdater.h"
#include "SourceUpdates/MarkupReferenceUpdater.h"
#include "SourceUpdates/PerformHTMLUpdates.h"
#include "SourceUpdates/PerformMiscXMLUpdates.h"
#include "SourceUpdates/PerformNCXUpdates.h"
#include "SourceUpdates/PerformOPFUpdates.h"
#include "SourceUpdates/PerformSVGUpdates.h"
#include "Util/TextFiles.h"
#include "Xml/HtmlCleaner.h"
#include "Xml/MarkupBounds.h"

const wxString NotWellFormedMessage = "Cannot perform HTML updates since the file is not well formed";
const wxString InvalidNcxMessage = "Invalid NCX file: %s";
const wxString InvalidOpfMessage = "Invalid OPF file: %s";
const wxString DeepChapterMessage = "%s: %s; the file was kept as it is, neither cleaned nor updated.";
const wxString MiscXmlNotUpdatedMessage =
    "%s: the references inside it could not be updated, since it is not well-formed XML";
const wxString MiscXmlNotWrittenMessage = "%s: the references inside it could not be written; it was kept as it was";

namespace {

wxString NotWellFormed(const Resource& chapter)
{
    return wxString::Format("%s: %s", chapter.GetFilename(), NotWellFormedMessage);
}

wxString OriginalPathOf(const Resource* resource, const OriginalPathMap& originalPaths)
{
    const auto found = originalPaths.find(resource);
    return found == originalPaths.end() ? wxString() : found->second;
}

// The XML library reports what went wrong in one file by raising; the book
// goes on with the next file, so each per-file step runs through here. The
// step's own result, or false when the library raised.
template <typename Step>
bool RunCatchingXmlErrors(Step step)
{
    try {
        return step();
    } catch (const xercesc::SAXException&) {
    } catch (const xercesc::XMLException&) {
    } catch (const xercesc::DOMException&) {
    } catch (const xercesc::OutOfMemoryException&) {
    }
    return false;
}

/// Rewrites an NCX or package document; false when it does not parse.
template <typename Updater>
bool UpdateXmlDocument(TextResource& resource, const ReferenceUpdateMap& updates, const wxString& originalPath,
                       bool isNcx)
{
    wxMutexLocker lock(resource.GetMutex());
    return RunCatchingXmlErrors([&] {
        wxString text;
        {
            Updater updater(resource.GetText(), updates, originalPath, ReferenceFolderOf(resource));
            const DomDocumentPtr document = updater.Execute();
            if (!document) {
                return false;
            }
            text = DomUtil::GetDomAsString(*document);
        }
        // The document is gone before its text is worked on further: the
        // tree of a large NCX is many times the size of its text.
        if (isNcx) {
            text = HtmlCleaner::FixDoctypeAndBreaks(text);
        }
        resource.SetText(text);
        return true;
    });
}

// Misc holds fonts, pictures and other files that are no text: only a file
// whose first bytes open XML text (after a byte-order mark and blanks) is
// read whole.
bool OpensAsXml(const wxString& path)
{
    std::uint64_t size = 0;
    unsigned permissions = 0;
    const int fd = Platform::OpenRegularFileForReading(path, size, permissions);
    if (fd < 0) {
        return false;
    }
    unsigned char head[256];
    const long got = Platform::ReadFromFile(fd, head, sizeof head);
    Platform::CloseFile(fd);
    if (got <= 0) {
        return false;
    }
    const size_t length = static_cast<size_t>(got);
    if (length >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF))) {
        return true;
    }
    size_t at = length >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF ? 3 : 0;
    while (at < length && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n')) {
        ++at;
    }
    return at < length && head[at] == '<';
}

} // namespace

wxString ReferenceFolderOf(const Resource& resource)
{
    // The package document and the NCX lie at the top of the book; every
    // other file lies in the folder of its kind, one level below.
    const Resource::ResourceType type = resource.Type();
    if (type == Resource::OPFResourceType || type == Resource::NCXResourceType) {
        return wxString();
    }
    return resource.GetFolderPath().AfterLast('/');
}

namespace {

enum class ChapterUpdate
{
    Updated,
    Refused,
    ByDecodedText,
};

/// The steps of UpdateHtmlSourceReferences below on the chapter's UTF-8
/// bytes, with no conversion of the whole chapter between them: a chapter
/// of MathML is megabytes. ByDecodedText, with nothing done, when the
/// chapter must take the way of its decoded text: it is not held as sound
/// UTF-8, it may declare entities of its own, or a step would give back
/// what is not sound UTF-8. Throws what the parse throws.
ChapterUpdate UpdateChapterBytes(const HTMLResource& chapter, const ReferenceUpdateMap& updates,
                                 const wxString& originalPath, std::string& updatedText, wxString& refusal)
{
    std::string text;
    if (!chapter.GetUtf8Text(text) || !HtmlCleaner::Utf8::IsSound(text.data(), text.size()) ||
        text.find("<!ENTITY") != std::string::npos) {
        return ChapterUpdate::ByDecodedText;
    }
    const MarkupBounds::Breach breach = MarkupBounds::CheckUtf8(text, MarkupBounds::Dialect::Html);
    if (breach) {
        refusal = wxString::Format(DeepChapterMessage, chapter.GetFilename(), breach.Describe());
        return ChapterUpdate::Refused;
    }
    std::string normalized;
    const bool respelled = HtmlCleaner::Utf8::NormalizeNbsp(text, normalized);
    std::string cleaned;
    if (!HtmlCleaner::Utf8::Clean(respelled ? normalized : text, chapter.CleanedMapNames(),
                                  respelled ? nullptr : &breach, cleaned)) {
        return ChapterUpdate::ByDecodedText;
    }
    const bool clean = DomUtil::IsWellFormedUtf8(cleaned);
    if (!clean && !DomUtil::IsWellFormedUtf8(text)) {
        return ChapterUpdate::Refused;
    }
    PerformHTMLUpdates updater(DomUtil::LoadUtf8IntoDocumentWithoutLocations(clean ? cleaned : text), updates,
                               originalPath, ReferenceFolderOf(chapter));
    const DomDocumentPtr document = updater.Execute();
    if (!document) {
        return ChapterUpdate::Refused;
    }
    std::string serialised = DomUtil::GetDomAsUtf8(*document);
    if (!clean) {
        updatedText = std::move(serialised);
        return ChapterUpdate::Updated;
    }
    return HtmlCleaner::Utf8::Clean(serialised, chapter.CleanedMapNames(), nullptr, updatedText)
        ? ChapterUpdate::Updated
        : ChapterUpdate::ByDecodedText;
}

/// A chapter that parses neither cleaned nor as it came keeps its text but
/// for its references, rewritten in the text itself: its style sheets and
/// images are still found at their new places. The chapter's message.
wxString KeptAsItCame(HTMLResource& chapter, const ReferenceUpdateMap& updates, const wxString& originalPath)
{
    const wxString text = chapter.GetText();
    const wxString updated = MarkupReferenceUpdater(text, updates, originalPath, ReferenceFolderOf(chapter)).Apply();
    if (updated != text) {
        chapter.SetText(updated);
    }
    return NotWellFormed(chapter);
}

} // namespace

wxString UpdateHtmlSourceReferences(HTMLResource* chapter, const ReferenceUpdateMap& updates,
                                    const std::vector<HTMLResource*>& notWellFormed, const wxString& originalPath)
{
    if (chapter == nullptr) {
        return wxString();
    }
    if (std::find(notWellFormed.begin(), notWellFormed.end(), chapter) != notWellFormed.end()) {
        return NotWellFormed(*chapter);
    }
    // The text is stored only at the end, so a chapter that fails at any
    // step keeps the text it had.
    std::string updatedBytes;
    wxString refusal;
    ChapterUpdate byBytes = ChapterUpdate::Refused;
    const bool updatedAsBytes = RunCatchingXmlErrors([&] {
        byBytes = UpdateChapterBytes(*chapter, updates, originalPath, updatedBytes, refusal);
        return byBytes == ChapterUpdate::Updated;
    });
    if (updatedAsBytes) {
        chapter->SetUtf8Text(std::move(updatedBytes));
        return wxString();
    }
    if (byBytes != ChapterUpdate::ByDecodedText) {
        return refusal.empty() ? KeptAsItCame(*chapter, updates, originalPath) : refusal;
    }
    wxString updatedText;
    const bool updated = RunCatchingXmlErrors([&] {
        wxString text = DomUtil::ExpandDoctypeEntities(chapter->GetText());
        // Neither Tidy nor the parse below can take such a chapter in
        // reasonable time and memory; it is kept as it is.
        const MarkupBounds::Breach breach = MarkupBounds::Check(text, MarkupBounds::Dialect::Html);
        if (breach) {
            refusal = wxString::Format(DeepChapterMessage, chapter->GetFilename(), breach.Describe());
            return false;
        }
        // The bounds found above hold for the text Tidy reads when no
        // non-breaking space was respelled: it is the same text.
        const wxString normalized = HtmlCleaner::NormalizeNbsp(text);
        const wxString cleaned = normalized == text ? HtmlCleaner::Clean(text, chapter->CleanedMapNames(), breach)
                                                    : HtmlCleaner::Clean(normalized, chapter->CleanedMapNames());
        // A chapter that came well formed but that the cleaning broke still
        // has its references updated, on its own text, which it keeps uncleaned.
        const bool clean = DomUtil::IsWellFormed(cleaned);
        if (!clean && !DomUtil::IsWellFormed(text)) {
            return false;
        }
        PerformHTMLUpdates updater(clean ? cleaned : text, updates, originalPath, ReferenceFolderOf(*chapter));
        const DomDocumentPtr document = updater.Execute();
        if (!document) {
            return false;
        }
        updatedText = DomUtil::GetDomAsString(*document);
        if (clean) {
            updatedText = HtmlCleaner::Clean(updatedText, chapter->CleanedMapNames());
        }
        return true;
    });
    if (!updated) {
        return refusal.empty() ? KeptAsItCame(*chapter, updates, originalPath) : refusal;
    }
    chapter->SetText(updatedText);
    return wxString();
}

void UpdateCssFileReferences(TextResource* styleSheet, const ReferenceUpdateMap& updates,
                             const wxString& originalPath)
{
    // The sheet's cached text may not have been loaded yet; the copied file is the source.
    if (styleSheet == nullptr || !IsFileReadable(styleSheet->GetFullPath())) {
        return;
    }
    TextDecoding::DecodedText decoded;
    if (!ReadTextFile(styleSheet->GetFullPath(), decoded)) {
        return;
    }
    const wxString updated = CssReferenceUpdater(decoded.text, updates, originalPath, ReferenceFolderOf(*styleSheet)).Apply();
    // A sheet that nothing in it moved for, and that reads whole, keeps its
    // bytes: its own encoding under its own @charset, which readers follow.
    // Once changed it is stored as UTF-8, its rule then naming UTF-8.
    if (updated == decoded.text && decoded.strayBytes == 0 && decoded.droppedNuls == 0) {
        return;
    }
    styleSheet->SetText(updated);
}

wxString UpdateNcxReferences(TextResource* ncx, const ReferenceUpdateMap& updates, const wxString& originalPath)
{
    if (ncx == nullptr || UpdateXmlDocument<PerformNCXUpdates>(*ncx, updates, originalPath, true)) {
        return wxString();
    }
    return wxString::Format(InvalidNcxMessage, ncx->GetFilename());
}

wxString UpdateOpfReferences(TextResource* opf, const ReferenceUpdateMap& updates, const wxString& originalPath)
{
    if (opf == nullptr || UpdateXmlDocument<PerformOPFUpdates>(*opf, updates, originalPath, false)) {
        return wxString();
    }
    return wxString::Format(InvalidOpfMessage, opf->GetFilename());
}

namespace {

/// Rewrites an XML file that the book keeps as it came but for its
/// references (a file of Misc, an SVG file), through the updater.
template <typename Updater>
wxString UpdateStandaloneXml(Resource* file, const ReferenceUpdateMap& updates, const wxString& originalPath)
{
    if (file == nullptr || originalPath.empty() || updates.empty() || !OpensAsXml(file->GetFullPath())) {
        return wxString();
    }
    auto* textFile = dynamic_cast<TextResource*>(file);
    wxString updatedText;
    bool declaredXml = false;
    bool parsed = false;
    bool changed = false;
    RunCatchingXmlErrors([&] {
        // A text file's cached text may not have been loaded yet; the copied file is the source.
        wxString text = ReadUtf8TextFile(file->GetFullPath());
        // A byte-order mark read as U+FEFF would stand before the XML declaration.
        if (!text.empty() && text[0] == wxUniChar(0xFEFF)) {
            text.erase(0, 1);
        }
        declaredXml = wxString(text).Trim(false).StartsWith("<?xml");
        Updater updater(text, updates, originalPath, ReferenceFolderOf(*file));
        const DomDocumentPtr document = updater.Execute();
        parsed = static_cast<bool>(document);
        changed = parsed && updater.Changed();
        if (changed) {
            updatedText = DomUtil::GetDomAsString(*document);
        }
        return parsed;
    });
    if (!parsed) {
        // Only a file that says it is XML is taken to be broken; any other
        // text that happens to start with "<" is simply no XML.
        return declaredXml ? wxString::Format(MiscXmlNotUpdatedMessage, file->GetFilename()) : wxString();
    }
    if (!changed) {
        // Nothing of it moved: the file stays byte for byte.
        return wxString();
    }
    if (textFile != nullptr) {
        textFile->SetText(updatedText);
        return wxString();
    }
    // The book's copy is its only file: written whole, or copied anew from
    // its old place when the write broke off.
    if (!WriteUtf8TextFile(updatedText, file->GetFullPath())) {
        Platform::CopyFileReplacing(originalPath, file->GetFullPath());
        return wxString::Format(MiscXmlNotWrittenMessage, file->GetFilename());
    }
    return wxString();
}

} // namespace

wxString UpdateMiscXmlReferences(Resource* file, const ReferenceUpdateMap& updates, const wxString& originalPath)
{
    return UpdateStandaloneXml<PerformMiscXMLUpdates>(file, updates, originalPath);
}

wxString UpdateSvgReferences(Resource* file, const ReferenceUpdateMap& updates, const wxString& originalPath)
{
    return UpdateStandaloneXml<PerformSVGUpdates>(file, updates, originalPath);
}

wxArrayString UpdateReferencesInBook(const std::vector<Resource*>& resources, const ReferenceUpdateMap& updates,
                                     const std::vector<HTMLResource*>& notWellFormed,
                                     const OriginalPathMap& originalPaths)
{
    std::vector<HTMLResource*> chapters;
    std::vector<TextResource*> styleSheets;
    std::vector<Resource*> svgFiles;
    std::vector<Resource*> otherFiles;
    TextResource* opf = nullptr;
    TextResource* ncx = nullptr;
    for (Resource* resource : resources) {
        if (resource == nullptr) {
            continue;
        }
        switch (resource->Type()) {
        case Resource::HTMLResourceType:
            chapters.push_back(dynamic_cast<HTMLResource*>(resource));
            break;
        case Resource::CSSResourceType:
            styleSheets.push_back(dynamic_cast<TextResource*>(resource));
            break;
        case Resource::OPFResourceType:
            opf = dynamic_cast<TextResource*>(resource);
            break;
        case Resource::NCXResourceType:
            ncx = dynamic_cast<TextResource*>(resource);
            break;
        case Resource::SVGResourceType:
            svgFiles.push_back(resource);
            break;
        case Resource::GenericResource:
        case Resource::MiscTextResourceType:
            otherFiles.push_back(resource);
            break;
        default:
            break;
        }
    }

    wxArrayString messages;
    const auto keep = [&messages](const wxString& message) {
        if (!message.empty()) {
            messages.Add(message);
        }
    };
    for (HTMLResource* chapter : chapters) {
        keep(UpdateHtmlSourceReferences(chapter, updates, notWellFormed, OriginalPathOf(chapter, originalPaths)));
    }
    for (TextResource* styleSheet : styleSheets) {
        UpdateCssFileReferences(styleSheet, updates, OriginalPathOf(styleSheet, originalPaths));
    }
    for (Resource* file : svgFiles) {
        keep(UpdateSvgReferences(file, updates, OriginalPathOf(file, originalPaths)));
    }
    for (Resource* file : otherFiles) {
        keep(UpdateMiscXmlReferences(file, updates, OriginalPathOf(file, originalPaths)));
    }
    keep(UpdateNcxReferences(ncx, updates, OriginalPathOf(ncx, originalPaths)));
    keep(UpdateOpfReferences(opf, updates, OriginalPathOf(opf, originalPaths)));
    return messages;
}
