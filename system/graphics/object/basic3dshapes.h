// Basic shapes: GLU quadrics and the unit cube, with their named data setters.
#pragma once

struct Object3d;

constexpr int CUBE_FACES = 6;  // faces of the unit cube, four corners each

// Returns the object of that name, or a new basic shape of the given type with its quadric.
Object3d *loadObjectBasicShape(const char *name, int type);
// Finds or creates the disk of that name and stores its radii, slices and loops.
Object3d *setObjectDiskData(const char *name, double innerRadius, double outerRadius, int slices, int loops);
// Finds or creates the cylinder of that name and stores its radii, height, slices and stacks.
Object3d *setObjectCylinderData(const char *name, double baseRadius, double topRadius, double height, int slices,
                                int stacks);
// Finds or creates the sphere of that name and stores its radius, slices and stacks.
Object3d *setObjectSphereData(const char *name, double radius, int slices, int stacks);
// Finds or creates the cube of that name.
Object3d *setObjectCubeData(const char *name);
// Draws the object's cylinder.
void drawObjectCylinder(Object3d *object);
// Draws the object's disk.
void drawObjectDisk(Object3d *object);
// Draws the object's sphere.
void drawObjectSphere(Object3d *object);
// Draws the unit cube, -0.5 to 0.5 on every axis.
void drawObjectCube(Object3d *object);
