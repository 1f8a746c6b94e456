// DiskFile: a DiskObject naming a file (a location whose text does not end with "/").
#pragma once

#include "Gui/GuiServices/DiskObject.h"

class ResId;

class DiskFile : public DiskObject
{
public:
    DiskFile() = default;
    explicit DiskFile(const Kel::String& path);
    DiskFile(const DiskFolder& folder, const Kel::String& name);
    DiskFile(const DiskFolder& folder, const Kel::String& name, const Kel::String& extension);
    DiskFile(const DiskFile&) = default;
    DiskFile& operator=(const DiskFile&) = default;
    ~DiskFile() override;

    static DiskFile FromURLText(const Kel::String& text);
    static DiskFile FromURL(const DiskURL& url);
    static DiskFile FromFSRef(const DiskRef& reference);
    static DiskFile FromRelativePath(const DiskFolder& base, const Kel::String& relativePath);
    static DiskFile ResolvePath(const Kel::String& path);
    void Clear();

    bool Exists() const override;
    int32_t GetCreationTime() const override;
    int32_t GetModificationTime() const override;
    int64_t GetFileSize() const;

    // Names.
    void MakeNameLegal();
    static DiskFile MakeUnique(const DiskFolder& folder, const DiskObject& model, bool temporary);
    static DiskFile MakeUnique(const DiskFolder& folder, const Kel::String& name, const Kel::String& extension,
                               bool temporary);
    static DiskFile GetSourceFile(const Kel::String& relativeFolderPath, const Kel::String& name);
    static DiskFile GetSourceFileFromPath(const Kel::String& folderPath, const Kel::String& name);

    // Moving: on success the object names the new location.
    bool Rename(const Kel::String& newName);

    // Contents. Writers return true when the file opened and every write succeeded.
    bool WriteBytes(const AnsiString& bytes) const;
    bool WriteBytes(const void* bytes, unsigned count) const;
    bool WriteUTF8(const Kel::String& text) const;
    bool WriteText(const Kel::String& text) const;
    bool WriteLines(const AnsiString& text) const;
    bool AppendText(const AnsiString& text, bool addNewline) const;
    bool AppendUTF16Text(const Kel::String& text, bool addNewline) const;
    // The program's resource of that identifier and the type "XMLL"; false when there is none.
    bool WriteResource(const ResId& id) const;
    AnsiString ReadBytes() const;
    Kel::String ReadUTF8Text() const;
    Kel::String ReadText() const;
    AnsiString GetMD5() const;
    bool CanWrite() const;

    // Temporary files.
    static DiskFile NewTemporaryFile();
    static DiskFile NewTemporaryFileDeletedAtExit();
    static void DeleteTemporaryFiles();

    // Times.
    bool GetCatalogTime(bool creation, Kel::String& text, int& seconds) const;
    Kel::String GetModificationDateText() const;
    Kel::String GetCreationDateText() const;

private:
    friend class DiskObject;
    friend class DiskFolder;
    static DiskFile FromLocation(const Kel::String& location);
};
