-- A Zotero library of one work, with just the tables and columns that we read, for the scripts that drive the
-- whole program. The unit tests make theirs from schema.h.
CREATE TABLE libraries (libraryID INTEGER PRIMARY KEY, type);
CREATE TABLE itemTypesCombined (itemTypeID INTEGER PRIMARY KEY, typeName);
CREATE TABLE fieldsCombined (fieldID INTEGER PRIMARY KEY, fieldName);
CREATE TABLE creatorTypes (creatorTypeID INTEGER PRIMARY KEY, creatorType);
CREATE TABLE items (itemID INTEGER PRIMARY KEY, itemTypeID INT, libraryID INT);
CREATE TABLE deletedItems (itemID INTEGER PRIMARY KEY);
CREATE TABLE itemDataValues (valueID INTEGER PRIMARY KEY, value);
CREATE TABLE itemData (itemID INT, fieldID INT, valueID INT);
CREATE TABLE creators (creatorID INTEGER PRIMARY KEY, firstName, lastName);
CREATE TABLE itemCreators (itemID INT, creatorID INT, creatorTypeID INT, orderIndex INT);
INSERT INTO libraries VALUES (1, 'user');
INSERT INTO itemTypesCombined VALUES (1, 'book');
INSERT INTO fieldsCombined VALUES (1, 'title'), (2, 'date');
INSERT INTO creatorTypes VALUES (1, 'author');
INSERT INTO items VALUES (1, 1, 1);
INSERT INTO itemDataValues VALUES (1, 'The Small Study'), (2, '2019-03');
INSERT INTO itemData VALUES (1, 1, 1), (1, 2, 2);
INSERT INTO creators VALUES (1, 'Ama', 'Dedade');
INSERT INTO itemCreators VALUES (1, 1, 1, 0);
