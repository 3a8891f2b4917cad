// XFileImport: Assimp's X importer in a child process, the conversion back to
// what D3DX gives, and the in-place optimisation over meshoptimizer. See
// XFileImport.h.
#include "Graphics/XFileImport.h"

#include <assimp/Importer.hpp>
#include <assimp/commonMetaData.h>
#include <assimp/importerdesc.h>
#include <assimp/material.h>
#include <assimp/metadata.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <meshoptimizer.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace velmar
{

namespace
{

// Turns the bytes of an X file into one indexed triangle mesh and reorders it for drawing. Load
// forks a child that runs Assimp, flattens the frames into one mesh and writes it to a pipe; the
// parent collects the bytes, reaps the child and accepts the mesh only if the whole answer checks
// out. Optimise is a separate step on the accepted mesh and relies on those checks, since it uses
// indices as subscripts without testing them. WriteAnswer and ReadAnswer share one field order, so
// a change to one needs the same change in the other.
static_assert(sizeof(XFileVertex) == 36, "XFileVertex is compared and hashed as its bytes");

// Assimp's own conversion of an X file to right-handed, counter-clockwise
// data with v turned to 1 - v is undone by the same three steps run again.
// Nothing else is asked of it: no triangulation (D3DX cuts polygons into
// fans, which Assimp may not), no joining or generated normals.
constexpr unsigned int ImportSteps = aiProcess_MakeLeftHanded | aiProcess_FlipWindingOrder | aiProcess_FlipUVs;

// The first bytes of every X file, text, binary or compressed.
constexpr std::string_view XFileMagic = "xof ";

// Hashes the raw 36 bytes, which are nine four-byte values (position 3, normal 3, texture
// coordinates 2, colour 1) with no room for padding. Padding would carry stray bytes into the hash
// and keep equal vertices apart.
struct VertexBytesHash
{
    size_t operator()(const XFileVertex& v) const
    {
        return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(&v), sizeof v));
    }
};

// Compares the same bytes that the hash reads, as the map requires. Comparing as floats would call
// 0.0 and -0.0 equal although they hash differently, and a NaN would not even equal itself.
struct VertexBytesEqual
{
    bool operator()(const XFileVertex& a, const XFileVertex& b) const { return std::memcmp(&a, &b, sizeof a) == 0; }
};

uint32_t PackChannel(float value)
{
    // Written as a negated test so that a NaN also ends up as 0 and does not reach lround.
    if (!(value > 0.0f))
    {
        return 0;
    }
    if (value >= 1.0f)
    {
        return 255;
    }
    // Rounds to nearest: 0.5 gives 127.5, which becomes 128.
    return static_cast<uint32_t>(std::lround(value * 255.0f));
}

uint32_t PackColour(const aiColor4D& colour)
{
    // Alpha takes the top byte, then red, green and blue, so opaque red packs to 0xFFFF0000.
    return (PackChannel(colour.a) << 24) | (PackChannel(colour.r) << 16) | (PackChannel(colour.g) << 8) |
           PackChannel(colour.b);
}

// An X-file material names at most one texture, which Assimp files as a
// diffuse texture unless its name suggests another kind.
std::string TextureNameOf(const aiMaterial* material)
{
    aiString path;
    if (material->GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS)
    {
        return std::string(path.C_Str());
    }
    // The first kind in enum order that has a texture gives the name.
    for (int type = aiTextureType_NONE + 1; type <= aiTextureType_UNKNOWN; ++type)
    {
        if (material->GetTexture(static_cast<aiTextureType>(type), 0, &path) == AI_SUCCESS)
        {
            return std::string(path.C_Str());
        }
    }
    return std::string();
}

// Appends one of Assimp's per-material meshes to the single mesh, placed by
// the frame transform, welding the face corners that Assimp hands out one
// vertex each back into shared vertices.
void AppendMesh(const aiMesh& source, const aiMatrix4x4& transform, XFileMeshData& mesh)
{
    if (source.mVertices == nullptr || source.mNumVertices == 0)
    {
        return;
    }
    const bool hasNormals = source.HasNormals();
    // Both u and v are copied below, so a set with a single component counts as none.
    const bool hasTextureCoords = source.HasTextureCoords(0) && source.mNumUVComponents[0] >= 2;
    const bool hasColours = source.HasVertexColors(0);
    // The flags describe the whole mesh: one part with normals sets the flag for all, and vertices
    // of parts without them keep the default values.
    mesh.hasNormals = mesh.hasNormals || hasNormals;
    mesh.hasTextureCoords = mesh.hasTextureCoords || hasTextureCoords;
    mesh.hasColours = mesh.hasColours || hasColours;

    // Directions go through the inverse transpose; a frame that places its
    // mesh as it stands (most do) leaves every number exactly as written.
    const bool placed = !(transform == aiMatrix4x4());
    aiMatrix3x3 normalMatrix(transform);
    // For a frame that scales x by 2, normals are scaled by 0.5 in x, which keeps them square to
    // the surface. A matrix with a zero or non-finite determinant has no usable inverse and is
    // applied as it stands.
    if (placed && normalMatrix.Determinant() != 0.0f && std::isfinite(normalMatrix.Determinant()))
    {
        normalMatrix.Inverse().Transpose();
    }

    // The table lives for one call, so vertices are shared only inside one source mesh and not
    // across meshes or materials.
    std::unordered_map<XFileVertex, uint32_t, VertexBytesHash, VertexBytesEqual> welded;
    std::vector<uint32_t> corner(source.mNumVertices);
    for (uint32_t i = 0; i < source.mNumVertices; ++i)
    {
        // Fields not filled below still take part in the byte comparison, so they need the same
        // default in every vertex for welding to work.
        XFileVertex v;
        aiVector3D position = source.mVertices[i];
        if (placed)
        {
            position = transform * position;
        }
        v.position[0] = position.x;
        v.position[1] = position.y;
        v.position[2] = position.z;
        if (hasNormals)
        {
            aiVector3D normal = source.mNormals[i];
            if (placed)
            {
                normal = normalMatrix * normal;
                const float length = normal.Length();
                // A zero or non-finite length is left alone, since dividing by it would spread NaN
                // or lose the direction.
                if (length > 0.0f && std::isfinite(length))
                {
                    normal /= length;
                }
            }
            v.normal[0] = normal.x;
            v.normal[1] = normal.y;
            v.normal[2] = normal.z;
        }
        if (hasTextureCoords)
        {
            v.textureCoords[0] = source.mTextureCoords[0][i].x;
            v.textureCoords[1] = source.mTextureCoords[0][i].y;
        }
        if (hasColours)
        {
            v.colour = PackColour(source.mColors[0][i]);
        }
        // Offers the next free index; if an equal vertex is already in the table, emplace keeps
        // the older index. With 10 vertices already in the mesh, corners A B C A get 10 11 12 10
        // and three vertices are added.
        const auto [at, added] = welded.emplace(v, static_cast<uint32_t>(mesh.vertices.size()));
        if (added)
        {
            mesh.vertices.push_back(v);
        }
        corner[i] = at->second;
    }

    for (uint32_t f = 0; f < source.mNumFaces; ++f)
    {
        const aiFace& face = source.mFaces[f];
        // Points and lines have no area to draw and are skipped.
        if (face.mNumIndices < 3 || face.mIndices == nullptr)
        {
            continue;
        }
        // Indices are used as subscripts into corner, so a face with even one outside it is
        // dropped whole.
        const bool inside = std::all_of(face.mIndices, face.mIndices + face.mNumIndices,
                                        [&](unsigned int index) { return index < source.mNumVertices; });
        if (!inside)
        {
            continue;
        }
        // Cuts the polygon into a fan around its first corner: 0 1 2 3 gives 0 1 2 and 0 2 3. Each
        // triangle adds one attribute, which keeps attributes at a third of the index count, as
        // ReadAnswer demands.
        for (uint32_t k = 1; k + 1 < face.mNumIndices; ++k)
        {
            mesh.indices.push_back(corner[face.mIndices[0]]);
            mesh.indices.push_back(corner[face.mIndices[k]]);
            mesh.indices.push_back(corner[face.mIndices[k + 1]]);
            mesh.attributes.push_back(source.mMaterialIndex);
        }
    }
}

bool ImportInProcess(const uint8_t* image, size_t size, XFileMeshData& mesh, std::string& error)
{
    Assimp::Importer importer;
    // The importer owns the scene and frees it on return, so everything needed is copied into mesh
    // before then. The "x" is the format hint for choosing an importer.
    const aiScene* scene = importer.ReadFileFromMemory(image, size, ImportSteps, "x");
    if (scene == nullptr)
    {
        error = importer.GetErrorString();
        return false;
    }
    // When the X importer gives up, Assimp tries its other importers on the
    // same bytes; only an X file's reading counts.
    const aiImporterDesc* xImporter = importer.GetImporterInfo(importer.GetImporterIndex("x"));
    aiString format;
    if (xImporter == nullptr || scene->mMetaData == nullptr ||
        !scene->mMetaData->Get(AI_METADATA_SOURCE_FORMAT, format) || std::strcmp(format.C_Str(), xImporter->mName) != 0)
    {
        error = "not read as an X file";
        return false;
    }
    if ((scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0 || scene->mRootNode == nullptr)
    {
        error = "the file holds no mesh";
        return false;
    }

    mesh = XFileMeshData();
    for (uint32_t i = 0; i < scene->mNumMaterials; ++i)
    {
        XFileMaterial material;
        // A null material still adds an entry with no name, so that list positions keep matching
        // the material index stored per face.
        if (scene->mMaterials[i] != nullptr)
        {
            material.textureName = TextureNameOf(scene->mMaterials[i]);
        }
        mesh.materials.push_back(std::move(material));
    }

    // The frames, parents first, each with its transform to file space.
    std::vector<std::pair<const aiNode*, aiMatrix4x4>> frames;
    frames.emplace_back(scene->mRootNode, scene->mRootNode->mTransformation);
    // An explicit stack instead of recursion, so deeply nested frames use heap memory rather than
    // call stack.
    while (!frames.empty())
    {
        // Taken by value, because the pop destroys the entry and the pushes below may move the
        // vector's storage.
        const auto [node, transform] = frames.back();
        frames.pop_back();
        for (uint32_t i = 0; i < node->mNumMeshes; ++i)
        {
            const uint32_t index = node->mMeshes[i];
            if (index < scene->mNumMeshes && scene->mMeshes[index] != nullptr)
            {
                AppendMesh(*scene->mMeshes[index], transform, mesh);
            }
        }
        // Pushed in reverse so that the children come out in file order.
        for (uint32_t i = node->mNumChildren; i-- > 0;)
        {
            if (const aiNode* child = node->mChildren[i])
            {
                // The child's own transform applies first and the parent's after it, so each entry
                // already leads all the way to file space.
                frames.emplace_back(child, transform * child->mTransformation);
            }
        }
    }
    // Also reached when faces existed but each was skipped in AppendMesh.
    if (mesh.indices.empty())
    {
        error = "the file holds no faces";
        return false;
    }
    return true;
}

// The child's answer on the pipe: a status word, then either the reason or
// the mesh, then an end mark, so that an answer cut short by a dying child
// is never taken for a whole one.
constexpr uint32_t AnswerMesh = 1;
constexpr uint32_t AnswerError = 2;
constexpr uint32_t AnswerEnd = 0x444E4521;

// Builds the answer in memory in the machine's own byte order, which suits both ends because the
// child is a fork of the parent.
class AnswerWriter
{
public:
    void Word(uint32_t value) { Bytes(&value, sizeof value); }
    void Bytes(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        buffer.insert(buffer.end(), bytes, bytes + size);
    }
    void Text(const std::string& text)
    {
        // The length goes first and no terminator follows: "abc" takes 4 + 3 = 7 bytes.
        Word(static_cast<uint32_t>(text.size()));
        Bytes(text.data(), text.size());
    }
    const std::vector<uint8_t>& Data() const { return buffer; }

private:
    std::vector<uint8_t> buffer;
};

// Walks the answer front to back and keeps at no greater than the buffer size. It holds a
// reference, so the data must outlive the reader.
class AnswerReader
{
public:
    explicit AnswerReader(const std::vector<uint8_t>& data) : buffer(data) {}

    bool Word(uint32_t& value) { return Bytes(&value, sizeof value); }
    bool Bytes(void* out, size_t size)
    {
        // Compares with what is left rather than adding size to at, since that sum could wrap
        // round.
        if (size > buffer.size() - at)
        {
            return false;
        }
        // An empty vector may give a null pointer, which memcpy must not be handed even for zero
        // bytes.
        if (size != 0)
        {
            std::memcpy(out, buffer.data() + at, size);
        }
        at += size;
        return true;
    }
    bool Text(std::string& text)
    {
        uint32_t length = 0;
        if (!Word(length) || length > buffer.size() - at)
        {
            return false;
        }
        text.assign(reinterpret_cast<const char*>(buffer.data() + at), length);
        at += length;
        return true;
    }
    // A count of records of the given size that the rest of the answer holds.
    bool Count(uint32_t& count, size_t recordSize)
    {
        // Multiplied in 64 bits so the product cannot wrap: 3 vertices need 108 bytes still
        // unread. Checking here keeps a damaged count from making the callers reserve memory for
        // data that never came.
        return Word(count) && static_cast<uint64_t>(count) * recordSize <= buffer.size() - at;
    }
    bool AtEnd() const { return at == buffer.size(); }

private:
    const std::vector<uint8_t>& buffer;
    size_t at = 0;
};

void WriteAnswer(const XFileMeshData& mesh, bool loaded, const std::string& error, AnswerWriter& out)
{
    if (!loaded)
    {
        out.Word(AnswerError);
        out.Text(error);
        out.Word(AnswerEnd);
        return;
    }
    out.Word(AnswerMesh);
    // One bit per optional field, read back with the same values: normals and texture coordinates
    // without colours give 3.
    out.Word((mesh.hasNormals ? 1u : 0u) | (mesh.hasTextureCoords ? 2u : 0u) | (mesh.hasColours ? 4u : 0u));
    out.Word(static_cast<uint32_t>(mesh.vertices.size()));
    out.Bytes(mesh.vertices.data(), mesh.vertices.size() * sizeof(XFileVertex));
    out.Word(static_cast<uint32_t>(mesh.indices.size()));
    out.Bytes(mesh.indices.data(), mesh.indices.size() * sizeof(uint32_t));
    out.Word(static_cast<uint32_t>(mesh.attributes.size()));
    out.Bytes(mesh.attributes.data(), mesh.attributes.size() * sizeof(uint32_t));
    out.Word(static_cast<uint32_t>(mesh.materials.size()));
    for (const XFileMaterial& material : mesh.materials)
    {
        out.Text(material.textureName);
    }
    out.Word(AnswerEnd);
}

// Returns false with error untouched when the answer is damaged or cut short, and with the child's
// reason when that arrived whole. The mesh is assigned only after the last check, so a failure
// leaves the caller's as it was.
bool ReadAnswer(const std::vector<uint8_t>& data, XFileMeshData& mesh, std::string& error)
{
    AnswerReader in(data);
    uint32_t status = 0;
    if (!in.Word(status))
    {
        return false;
    }
    uint32_t end = 0;
    if (status == AnswerError)
    {
        std::string reason;
        if (!in.Text(reason) || !in.Word(end) || end != AnswerEnd || !in.AtEnd())
        {
            return false;
        }
        error = reason;
        return false;
    }
    if (status != AnswerMesh)
    {
        return false;
    }
    XFileMeshData read;
    uint32_t fields = 0;
    uint32_t count = 0;
    if (!in.Word(fields) || !in.Count(count, sizeof(XFileVertex)))
    {
        return false;
    }
    read.hasNormals = (fields & 1) != 0;
    read.hasTextureCoords = (fields & 2) != 0;
    read.hasColours = (fields & 4) != 0;
    read.vertices.resize(count);
    // The result needs no test, because Count has just confirmed that these bytes are there.
    in.Bytes(read.vertices.data(), count * sizeof(XFileVertex));
    // Only whole triangles are accepted.
    if (!in.Count(count, sizeof(uint32_t)) || count % 3 != 0)
    {
        return false;
    }
    read.indices.resize(count);
    in.Bytes(read.indices.data(), count * sizeof(uint32_t));
    // Exactly one attribute per triangle: 12 indices need 4.
    if (!in.Count(count, sizeof(uint32_t)) || count != read.indices.size() / 3)
    {
        return false;
    }
    read.attributes.resize(count);
    in.Bytes(read.attributes.data(), count * sizeof(uint32_t));
    // Names vary in length, so the count is checked against four bytes each, the least a text can
    // take (its length word). Text then checks every name itself.
    if (!in.Count(count, sizeof(uint32_t)))
    {
        return false;
    }
    read.materials.resize(count);
    for (XFileMaterial& material : read.materials)
    {
        if (!in.Text(material.textureName))
        {
            return false;
        }
    }
    if (!in.Word(end) || end != AnswerEnd || !in.AtEnd())
    {
        return false;
    }
    const size_t vertexCount = read.vertices.size();
    // The last guard before the mesh is handed over; an index past the vertices would make
    // Optimise reach outside its arrays.
    if (!std::all_of(read.indices.begin(), read.indices.end(), [&](uint32_t i) { return i < vertexCount; }))
    {
        return false;
    }
    mesh = std::move(read);
    return true;
}

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0)
    {
        // A pipe may take only part of the data, so the loop moves on by what was written and
        // tries again.
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
        {
            continue;
        }
        if (written <= 0)
        {
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Reads until the child closes its end; false when the time limit (0: none)
// runs out first.
bool ReadAll(int fd, std::vector<uint8_t>& data, int timeLimitMs)
{
    using Clock = std::chrono::steady_clock;
    // One deadline for the whole answer, not for each chunk, so a child that trickles out bytes
    // cannot extend it. The steady clock is not moved by changes to the system time.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs);
    uint8_t chunk[65536];
    for (;;)
    {
        if (timeLimitMs > 0)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
            {
                return false;
            }
            pollfd ready{fd, POLLIN, 0};
            const int polled = poll(&ready, 1, static_cast<int>(left));
            if (polled < 0 && errno != EINTR)
            {
                return false;
            }
            // A timeout or an interrupted poll goes round again, and the deadline test at the top
            // decides whether to stop.
            if (polled <= 0)
            {
                continue;
            }
        }
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        // End of file and a read error both end the loop as a finished read; the end mark tells
        // ReadAnswer whether the data is complete.
        if (got <= 0)
        {
            return true;
        }
        data.insert(data.end(), chunk, chunk + got);
    }
}

// The child: imports, answers on the pipe and ends without running anything
// of the parent's (no exit handlers, no buffered output flushed twice). A
// crash ends only the child: the crash handlers it inherited (the
// sanitizers', a fuzzer's) are put back to the default first, since the
// parent reports the failure itself.
[[noreturn]] void RunChild(int fd, const uint8_t* image, size_t size)
{
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    {
        std::signal(signal, SIG_DFL);
    }
    XFileMeshData mesh;
    std::string error;
    bool loaded = false;
    // Nothing may be thrown past this point, or the child would unwind into its copy of the
    // parent's code.
    try
    {
        loaded = ImportInProcess(image, size, mesh, error);
    }
    catch (...)
    {
        loaded = false;
        error = "the importer failed";
    }
    AnswerWriter answer;
    WriteAnswer(mesh, loaded, error, answer);
    const bool sent = WriteAll(fd, answer.Data().data(), answer.Data().size());
    // The exit status says only whether the answer was fully written. A failed import still exits
    // with 0, its reason being in the answer.
    _exit(sent ? 0 : 1);
}

} // namespace

bool XFileImport::Load(const uint8_t* image, size_t size, XFileMeshData& mesh, std::string& error,
                       int timeLimitMs)
{
    // Tests run left to right, so the magic is compared only once the image is known to exist and
    // be long enough. Bytes without it are turned away before the cost of a fork.
    if (image == nullptr || size < 16 || std::memcmp(image, XFileMagic.data(), XFileMagic.size()) != 0)
    {
        error = "not an X file";
        return false;
    }
    int fds[2];
    // Close-on-exec keeps a program started meanwhile by another thread from inheriting the write
    // end, which would hold back the end of file that ReadAll waits for.
    if (pipe2(fds, O_CLOEXEC) != 0)
    {
        error = "couldn't start the importer";
        return false;
    }
    // The child gets its own view of the parent's memory, so it reads the image directly and only
    // the answer crosses the pipe.
    const pid_t child = fork();
    if (child < 0)
    {
        close(fds[0]);
        close(fds[1]);
        error = "couldn't start the importer";
        return false;
    }
    if (child == 0)
    {
        close(fds[0]);
        // Does not return, so the child never runs the parent's code below.
        RunChild(fds[1], image, size);
    }
    // While the parent holds a write end open, the pipe never reports end of file and ReadAll
    // would not finish.
    close(fds[1]);
    std::vector<uint8_t> answer;
    // Read before waiting: a child whose answer is larger than the pipe's buffer blocks until
    // someone reads, so waiting for its exit first would leave both stuck.
    const bool answered = ReadAll(fds[0], answer, timeLimitMs);
    close(fds[0]);
    if (!answered)
    {
        // Without this the wait below could block for as long as the importer hangs.
        kill(child, SIGKILL);
    }

    int status = 0;
    pid_t waited = -1;
    do
    {
        // Collects the child so that it does not stay behind as a zombie; a signal only interrupts
        // the wait, so it is tried again.
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // A parent that lets its children go unwaited (SIGCHLD ignored) cannot
    // see the exit status; the end mark of the answer still tells.
    const bool exited = waited == child ? (WIFEXITED(status) && WEXITSTATUS(status) == 0) : errno == ECHILD;

    // Emptied so that an error still empty after ReadAnswer means that no reason came through, and
    // the general one is used.
    error.clear();
    if (!answered)
    {
        error = "the importer took too long";
        return false;
    }
    if (exited && ReadAnswer(answer, mesh, error))
    {
        return true;
    }
    if (error.empty())
    {
        error = "the importer failed on the file";
    }
    return false;
}

void XFileImport::Optimise(XFileMeshData& mesh, uint32_t flags)
{
    const size_t faceCount = mesh.indices.size() / 3;
    // Rounds to whole faces and gives faces without an attribute the id 0: 8 indices become 6, and
    // attributes is brought to 2 entries.
    mesh.indices.resize(faceCount * 3);
    mesh.attributes.resize(faceCount, 0);
    const size_t vertexCount = mesh.vertices.size();

    if ((flags & OptimiseAttributeSort) != 0)
    {
        std::vector<uint32_t> order(faceCount);
        std::iota(order.begin(), order.end(), 0u);
        // Sorts face numbers rather than faces, and stably, so faces of one id keep their order:
        // ids 1 0 1 0 give the order 1 3 0 2.
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return mesh.attributes[a] < mesh.attributes[b]; });
        std::vector<uint32_t> indices(mesh.indices.size());
        std::vector<uint32_t> attributes(faceCount);
        for (size_t f = 0; f < faceCount; ++f)
        {
            std::copy_n(mesh.indices.begin() + static_cast<ptrdiff_t>(order[f]) * 3, 3,
                        indices.begin() + static_cast<ptrdiff_t>(f) * 3);
            attributes[f] = mesh.attributes[order[f]];
        }
        mesh.indices.swap(indices);
        mesh.attributes.swap(attributes);
    }

    // The runs of equal attribute ids, in face order.
    std::vector<std::pair<size_t, size_t>> runs;
    // Ids 0 0 2 give the runs 0 to 2 and 2 to 3, with the end excluded. Without the sort above,
    // one id can appear in several runs.
    for (size_t f = 0; f < faceCount;)
    {
        size_t end = f + 1;
        while (end < faceCount && mesh.attributes[end] == mesh.attributes[f])
        {
            ++end;
        }
        runs.emplace_back(f, end);
        f = end;
    }

    if ((flags & OptimiseVertexCache) != 0)
    {
        // Each run is ordered on its own vertices, numbered locally, so that
        // the work stays in proportion to the run however many vertices and
        // runs the mesh has.
        constexpr uint32_t None = ~0u;
        std::vector<uint32_t> local(vertexCount, None);
        std::vector<uint32_t> global;
        std::vector<uint32_t> runIndices;
        std::vector<uint32_t> ordered;
        for (const auto& [begin, end] : runs)
        {
            uint32_t* first = mesh.indices.data() + begin * 3;
            const size_t count = (end - begin) * 3;
            global.clear();
            runIndices.resize(count);
            for (size_t i = 0; i < count; ++i)
            {
                // Numbers vertices by first use in the run: 50 7 9 9 7 12 becomes 0 1 2 2 1 3, and
                // global keeps 50 7 9 12 for the way back.
                uint32_t& id = local[first[i]];
                if (id == None)
                {
                    id = static_cast<uint32_t>(global.size());
                    global.push_back(first[i]);
                }
                runIndices[i] = id;
            }
            ordered.resize(count);
            meshopt_optimizeVertexCache(ordered.data(), runIndices.data(), count, global.size());
            for (size_t i = 0; i < count; ++i)
            {
                // Faces move only inside their run, where the ids are all equal, so attributes and
                // the run limits stay right without being touched.
                first[i] = global[ordered[i]];
            }
            for (const uint32_t vertex : global)
            {
                // Clears just the entries this run used; a vertex shared with a later run has to
                // get a fresh number there.
                local[vertex] = None;
            }
        }
    }

    if ((flags & (OptimiseCompact | OptimiseVertexCache)) != 0)
    {
        constexpr uint32_t Unused = ~0u;
        std::vector<uint32_t> remap(vertexCount, Unused);
        uint32_t used = 0;
        if ((flags & OptimiseVertexCache) != 0)
        {
            // Renumbered in the order the faces first use them, so each run's
            // vertices follow one another.
            used = static_cast<uint32_t>(
                meshopt_optimizeVertexFetchRemap(remap.data(), mesh.indices.data(), mesh.indices.size(), vertexCount));
        }
        else
        {
            std::vector<bool> referenced(vertexCount, false);
            for (const uint32_t index : mesh.indices)
            {
                referenced[index] = true;
            }
            for (size_t v = 0; v < vertexCount; ++v)
            {
                if (referenced[v])
                {
                    // Keeps the original order and closes the gaps: if vertices 0, 2 and 3 are
                    // referenced, they become 0, 1 and 2.
                    remap[v] = used++;
                }
            }
        }
        uint32_t kept = used;
        // When compacting was not asked for, unreferenced vertices are kept behind the used ones:
        // with 5 vertices and 3 used, the other two become 3 and 4.
        if ((flags & OptimiseCompact) == 0)
        {
            for (uint32_t& target : remap)
            {
                if (target == Unused)
                {
                    target = kept++;
                }
            }
        }
        std::vector<XFileVertex> vertices(kept);
        for (size_t v = 0; v < vertexCount; ++v)
        {
            if (remap[v] != Unused)
            {
                vertices[remap[v]] = mesh.vertices[v];
            }
        }
        for (uint32_t& index : mesh.indices)
        {
            // Each index was counted as referenced above, so its entry cannot be Unused.
            index = remap[index];
        }
        mesh.vertices.swap(vertices);
    }

    // Built last, because the vertex ranges must use the final numbering.
    mesh.attributeTable.clear();
    for (const auto& [begin, end] : runs)
    {
        const auto first = mesh.indices.begin() + static_cast<ptrdiff_t>(begin) * 3;
        const auto last = mesh.indices.begin() + static_cast<ptrdiff_t>(end) * 3;
        // A run holds at least one face, so both iterators are valid. Indices from 4 to 9 give
        // start 4 and count 6, which includes vertices in between that the run itself may not use.
        const auto [low, high] = std::minmax_element(first, last);
        XFileAttributeRange range;
        range.attributeId = mesh.attributes[begin];
        range.faceStart = static_cast<uint32_t>(begin);
        range.faceCount = static_cast<uint32_t>(end - begin);
        range.vertexStart = *low;
        range.vertexCount = *high - *low + 1;
        mesh.attributeTable.push_back(range);
    }
}

} // namespace velmar
