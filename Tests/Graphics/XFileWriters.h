// XFileWriters: DirectX ".x" files made in memory for the tests, from one
// description of a mesh: the text form, the binary form (32-bit floats) and
// the MSZIP-compressed form of either. The text form writes every float
// with nine significant digits, so all forms hold the same numbers.
//
// The binary form is the token stream of the format: a name token for each
// template and object name, braces, one integer list per run of integers and
// one float list per run of floats, and strings ended by a semicolon token.
// The compressed form keeps the 16-byte header (with "tzip" or "bzip" in
// place of "txt " or "bin "), then the whole file's size, then blocks of at
// most 32 KB, each its uncompressed and compressed sizes (16 bits each, the
// latter counting the "CK" mark) and "CK" followed by raw deflate data.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmar::test
{

struct XTestMaterial
{
    std::array<float, 4> diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    std::string textureName; // none when empty
};

struct XTestMesh
{
    std::string frameName = "Frame0";
    // Row vectors, translation in the last row, as the file writes it.
    std::array<float, 16> frame{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::string meshName = "Mesh0";
    std::vector<std::array<float, 3>> positions;
    std::vector<std::vector<uint32_t>> faces;
    std::vector<std::array<float, 3>> normals;
    std::vector<std::vector<uint32_t>> normalFaces;
    std::vector<std::array<float, 2>> textureCoords;
    std::vector<XTestMaterial> materials;
    std::vector<uint32_t> faceMaterials;
};

// A cube of half size 1 about the origin, 24 vertices (4 per side), each
// side a clockwise quad seen from outside with texture coordinates (0, 0)
// at its top left and (1, 1) at its bottom right, one normal per side.
// Sides in order: -z, +z, -x, +x, +y, -y; the -z side (the one a camera on
// the -z axis sees) uses material 0, the others material 1.
inline XTestMesh CubeMesh(const std::string& textureName)
{
    struct Side
    {
        std::array<float, 3> normal;
        std::array<float, 3> up;
    };
    const Side sides[6] = {
        {{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 1, 0}},  {{0, 1, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, -1}},
    };
    XTestMesh mesh;
    mesh.frameName = "CubeFrame";
    mesh.meshName = "Cube";
    mesh.materials = {{{1, 1, 1, 1}, textureName}, {{0.5f, 0.5f, 0.5f, 1}, ""}};
    for (uint32_t s = 0; s < 6; ++s)
    {
        const auto& n = sides[s].normal;
        const auto& u = sides[s].up;
        // Left-handed: right = up x forward, forward looking at the side.
        const std::array<float, 3> f{-n[0], -n[1], -n[2]};
        const std::array<float, 3> r{u[1] * f[2] - u[2] * f[1], u[2] * f[0] - u[0] * f[2], u[0] * f[1] - u[1] * f[0]};
        const float signsUp[4] = {1, 1, -1, -1};
        const float signsRight[4] = {-1, 1, 1, -1};
        const std::array<float, 2> uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        std::vector<uint32_t> face;
        for (int c = 0; c < 4; ++c)
        {
            face.push_back(static_cast<uint32_t>(mesh.positions.size()));
            mesh.positions.push_back({n[0] + u[0] * signsUp[c] + r[0] * signsRight[c],
                                      n[1] + u[1] * signsUp[c] + r[1] * signsRight[c],
                                      n[2] + u[2] * signsUp[c] + r[2] * signsRight[c]});
            mesh.textureCoords.push_back(uv[c]);
        }
        mesh.faces.push_back(face);
        mesh.normals.push_back(n);
        mesh.normalFaces.push_back({s, s, s, s});
        mesh.faceMaterials.push_back(s == 0 ? 0u : 1u);
    }
    return mesh;
}

// Always with a decimal point: the importer misreads a bare integer that a
// comma follows.
inline std::string XFloat(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string out = text;
    if (out.find_first_of(".e") == std::string::npos)
    {
        out += ".0";
    }
    return out;
}

inline std::string XTestText(const XTestMesh& mesh)
{
    std::string out = "xof 0302txt 0032\n\n";
    out += "Frame " + mesh.frameName + " {\n  FrameTransformMatrix {\n    ";
    for (size_t i = 0; i < 16; ++i)
    {
        out += XFloat(mesh.frame[i]) + (i == 15 ? ";;\n" : ",");
    }
    out += "  }\n  Mesh " + mesh.meshName + " {\n    " + std::to_string(mesh.positions.size()) + ";\n";
    for (size_t i = 0; i < mesh.positions.size(); ++i)
    {
        const auto& p = mesh.positions[i];
        out += "    " + XFloat(p[0]) + ";" + XFloat(p[1]) + ";" + XFloat(p[2]) + ";" +
               (i + 1 == mesh.positions.size() ? ";\n" : ",\n");
    }
    const auto faceList = [&out](const std::vector<std::vector<uint32_t>>& faces) {
        out += "    " + std::to_string(faces.size()) + ";\n";
        for (size_t i = 0; i < faces.size(); ++i)
        {
            out += "    " + std::to_string(faces[i].size()) + ";";
            for (size_t k = 0; k < faces[i].size(); ++k)
            {
                out += std::to_string(faces[i][k]) + (k + 1 == faces[i].size() ? ";" : ",");
            }
            out += i + 1 == faces.size() ? ";\n" : ",\n";
        }
    };
    faceList(mesh.faces);
    if (!mesh.normals.empty())
    {
        out += "    MeshNormals {\n    " + std::to_string(mesh.normals.size()) + ";\n";
        for (size_t i = 0; i < mesh.normals.size(); ++i)
        {
            const auto& n = mesh.normals[i];
            out += "    " + XFloat(n[0]) + ";" + XFloat(n[1]) + ";" + XFloat(n[2]) + ";" +
                   (i + 1 == mesh.normals.size() ? ";\n" : ",\n");
        }
        faceList(mesh.normalFaces);
        out += "    }\n";
    }
    if (!mesh.textureCoords.empty())
    {
        out += "    MeshTextureCoords {\n    " + std::to_string(mesh.textureCoords.size()) + ";\n";
        for (size_t i = 0; i < mesh.textureCoords.size(); ++i)
        {
            const auto& t = mesh.textureCoords[i];
            out += "    " + XFloat(t[0]) + ";" + XFloat(t[1]) + ";" + (i + 1 == mesh.textureCoords.size() ? ";\n" : ",\n");
        }
        out += "    }\n";
    }
    if (!mesh.materials.empty())
    {
        out += "    MeshMaterialList {\n    " + std::to_string(mesh.materials.size()) + ";\n    " +
               std::to_string(mesh.faceMaterials.size()) + ";\n";
        for (size_t i = 0; i < mesh.faceMaterials.size(); ++i)
        {
            out += "    " + std::to_string(mesh.faceMaterials[i]) + (i + 1 == mesh.faceMaterials.size() ? ";;\n" : ",\n");
        }
        for (const XTestMaterial& material : mesh.materials)
        {
            const auto& d = material.diffuse;
            out += "    Material {\n      " + XFloat(d[0]) + ";" + XFloat(d[1]) + ";" + XFloat(d[2]) + ";" +
                   XFloat(d[3]) + ";;\n      10.0;\n      1.0;1.0;1.0;;\n      0.0;0.0;0.0;;\n";
            if (!material.textureName.empty())
            {
                out += "      TextureFilename {\n        \"" + material.textureName + "\";\n      }\n";
            }
            out += "    }\n";
        }
        out += "    }\n";
    }
    out += "  }\n}\n";
    return out;
}

class XBinaryTokens
{
public:
    void Token(uint16_t token) { Put(&token, 2); }
    void Word(uint32_t value) { Put(&value, 4); }
    void Name(const std::string& name)
    {
        Token(1);
        Word(static_cast<uint32_t>(name.size()));
        Put(name.data(), name.size());
    }
    void Open(const std::string& templateName, const std::string& objectName = "")
    {
        Name(templateName);
        if (!objectName.empty())
        {
            Name(objectName);
        }
        Token(0x0A);
    }
    void Close() { Token(0x0B); }
    void Ints(const std::vector<uint32_t>& values)
    {
        Token(6);
        Word(static_cast<uint32_t>(values.size()));
        Put(values.data(), values.size() * 4);
    }
    void Floats(const std::vector<float>& values)
    {
        Token(7);
        Word(static_cast<uint32_t>(values.size()));
        Put(values.data(), values.size() * 4);
    }
    void Text(const std::string& text)
    {
        Token(2);
        Word(static_cast<uint32_t>(text.size()));
        Put(text.data(), text.size());
        Token(0x14);
    }
    std::vector<uint8_t> bytes;

private:
    void Put(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
};

inline std::vector<uint8_t> XTestBinary(const XTestMesh& mesh)
{
    XBinaryTokens t;
    const auto faceList = [&t](const std::vector<std::vector<uint32_t>>& faces) {
        std::vector<uint32_t> list{static_cast<uint32_t>(faces.size())};
        for (const auto& face : faces)
        {
            list.push_back(static_cast<uint32_t>(face.size()));
            list.insert(list.end(), face.begin(), face.end());
        }
        t.Ints(list);
    };
    t.Open("Frame", mesh.frameName);
    t.Open("FrameTransformMatrix");
    t.Floats(std::vector<float>(mesh.frame.begin(), mesh.frame.end()));
    t.Close();
    t.Open("Mesh", mesh.meshName);
    t.Ints({static_cast<uint32_t>(mesh.positions.size())});
    std::vector<float> floats;
    for (const auto& p : mesh.positions)
    {
        floats.insert(floats.end(), p.begin(), p.end());
    }
    t.Floats(floats);
    faceList(mesh.faces);
    if (!mesh.normals.empty())
    {
        t.Open("MeshNormals");
        t.Ints({static_cast<uint32_t>(mesh.normals.size())});
        floats.clear();
        for (const auto& n : mesh.normals)
        {
            floats.insert(floats.end(), n.begin(), n.end());
        }
        t.Floats(floats);
        faceList(mesh.normalFaces);
        t.Close();
    }
    if (!mesh.textureCoords.empty())
    {
        t.Open("MeshTextureCoords");
        t.Ints({static_cast<uint32_t>(mesh.textureCoords.size())});
        floats.clear();
        for (const auto& uv : mesh.textureCoords)
        {
            floats.insert(floats.end(), uv.begin(), uv.end());
        }
        t.Floats(floats);
        t.Close();
    }
    if (!mesh.materials.empty())
    {
        t.Open("MeshMaterialList");
        std::vector<uint32_t> list{static_cast<uint32_t>(mesh.materials.size()),
                                   static_cast<uint32_t>(mesh.faceMaterials.size())};
        list.insert(list.end(), mesh.faceMaterials.begin(), mesh.faceMaterials.end());
        t.Ints(list);
        for (const XTestMaterial& material : mesh.materials)
        {
            t.Open("Material");
            const auto& d = material.diffuse;
            t.Floats({d[0], d[1], d[2], d[3], 10, 1, 1, 1, 0, 0, 0});
            if (!material.textureName.empty())
            {
                t.Open("TextureFilename");
                t.Text(material.textureName);
                t.Close();
            }
            t.Close();
        }
        t.Close();
    }
    t.Close();
    t.Close();
    std::vector<uint8_t> file{'x', 'o', 'f', ' ', '0', '3', '0', '2', 'b', 'i', 'n', ' ', '0', '0', '3', '2'};
    file.insert(file.end(), t.bytes.begin(), t.bytes.end());
    return file;
}

inline std::vector<uint8_t> XTestBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The compressed form of an uncompressed file ("txt " becomes "tzip", "bin "
// becomes "bzip").
inline std::vector<uint8_t> XTestCompressed(const std::vector<uint8_t>& file)
{
    if (file.size() < 16)
    {
        throw std::runtime_error("not an X file");
    }
    std::vector<uint8_t> out(file.begin(), file.begin() + 16);
    const bool binary = file[8] == 'b';
    const char* format = binary ? "bzip" : "tzip";
    std::copy(format, format + 4, out.begin() + 8);
    const uint32_t whole = static_cast<uint32_t>(file.size());
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(&whole), reinterpret_cast<const uint8_t*>(&whole) + 4);
    for (size_t at = 16; at < file.size(); at += 32768)
    {
        const size_t length = std::min<size_t>(32768, file.size() - at);
        z_stream stream{};
        if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        {
            throw std::runtime_error("deflateInit2");
        }
        std::vector<uint8_t> packed(deflateBound(&stream, static_cast<uLong>(length)));
        stream.next_in = const_cast<Bytef*>(file.data() + at);
        stream.avail_in = static_cast<uInt>(length);
        stream.next_out = packed.data();
        stream.avail_out = static_cast<uInt>(packed.size());
        const int result = deflate(&stream, Z_FINISH);
        packed.resize(stream.total_out);
        deflateEnd(&stream);
        if (result != Z_STREAM_END)
        {
            throw std::runtime_error("deflate");
        }
        const uint16_t sizes[2] = {static_cast<uint16_t>(length), static_cast<uint16_t>(packed.size() + 2)};
        out.insert(out.end(), reinterpret_cast<const uint8_t*>(sizes), reinterpret_cast<const uint8_t*>(sizes) + 4);
        out.push_back('C');
        out.push_back('K');
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

} // namespace velmar::test
